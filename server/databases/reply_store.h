// One shard's kept replies: each key and its reply written one after another into a block of
// memory the store is lent, the oldest at one end and the newest at the other, with an
// open-addressed table of slots that finds them. Nothing is allocated after it is made, so a
// reply let go leaves no hole for an allocator to keep, and what it holds is exactly the
// entries' bytes beside the table. It takes no lock: the reply cache decides who may read and
// who may write at once (any number of finds, or one keep), and the only thing a find writes is
// an entry's mark of use, atomically.
//
// When a new reply does not fit, the oldest goes first unless it was used since it was kept or
// last spared; one that was is written again at the newest end, unmarked: the clock's second
// chance, in the order the block is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace websterd {

class ReplyStore {
  public:
    // A store whose table has slots slots (a power of two, at least four), at most three
    // quarters of them filled, and whose entries are written into entries, which starts on a
    // boundary of kAlignment and which the store does not own.
    ReplyStore(std::span<char> entries, size_t slots);
    ReplyStore(const ReplyStore&) = delete;
    ReplyStore& operator=(const ReplyStore&) = delete;

    // The reply kept under key, whose hash gave hashBits, marking it used; none when none is.
    std::optional<std::string_view> Find(std::string_view key, uint32_t hashBits) const;

    // Whether a reply is kept under key, leaving its mark as it is.
    bool Contains(std::string_view key, uint32_t hashBits) const {
        return HeaderOf(key, hashBits) != nullptr;
    }

    // Keeps reply under key, a key not kept, letting entries go from the oldest end until it
    // fits. An entry larger than the whole block is not kept.
    void Keep(std::string_view key, uint32_t hashBits, std::string_view reply);

    // What the entries held now take of the block.
    size_t HeldBytes() const { return held_; }

    // What an entry of this key and reply takes of the block: its header, key and reply,
    // rounded up so that the next header is aligned.
    static size_t Footprint(std::string_view key, std::string_view reply);

    // What a slot of the table takes.
    static constexpr size_t kSlotBytes = 8;

    // Every entry starts on a boundary of this many bytes, and so must the block.
    static constexpr size_t kAlignment = 8;

  private:
    struct Header {
        uint32_t keyLength;
        uint32_t replyLength;
        uint32_t hashBits;
        uint32_t used;  // set by a find, atomically: finds run side by side
    };
    struct Slot {
        uint32_t hashBits;
        uint32_t place;  // 1 + the entry's offset in 8-byte units; 0 is an empty slot
    };

    Header& HeaderAt(size_t offset) const;
    // The header of the entry kept under key; null when none is.
    Header* HeaderOf(std::string_view key, uint32_t hashBits) const;
    static std::string_view KeyOf(const Header& header);
    static size_t SizeOf(const Header& header);

    // The slot of the entry whose header is at offset.
    size_t SlotOf(const Header& header, size_t offset) const;
    // Empties a slot, moving later ones of the same run back so that every find still meets them.
    void EmptySlot(size_t slot);

    // Where an entry of size bytes can be written now without letting any go; none when it
    // cannot.
    std::optional<size_t> RoomFor(size_t size) const;
    // Takes size bytes at offset, found by RoomFor, in the order of the block.
    void Claim(size_t offset, size_t size);
    // Lets the oldest entry go, or writes it again as the newest when it was used.
    void PassOldest();

    std::span<char> entries_;
    std::vector<Slot> slots_;
    size_t mostEntries_;
    size_t count_ = 0;
    size_t held_ = 0;
    // The entries run from oldest_ to newestEnd_; once writing has turned back to the start
    // of the block, from oldest_ to wrapEnd_ and then from the start to newestEnd_.
    size_t oldest_ = 0;
    size_t newestEnd_ = 0;
    size_t wrapEnd_ = 0;
    bool wrapped_ = false;
};

}  // namespace websterd
