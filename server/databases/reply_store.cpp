// ReplyStore: writing entries one after another, finding them through their slots, and letting
// the oldest go.

#include "server/databases/reply_store.h"

#include <atomic>
#include <cstring>
#include <new>

namespace websterd {
namespace {

size_t RoundUp(size_t bytes) {
    constexpr size_t kAlignment = ReplyStore::kAlignment;
    return (bytes + kAlignment - 1) / kAlignment * kAlignment;
}

uint32_t PlaceOf(size_t offset) {
    return static_cast<uint32_t>(offset / ReplyStore::kAlignment + 1);
}

size_t OffsetOf(uint32_t place) { return (place - 1) * ReplyStore::kAlignment; }

}  // namespace

ReplyStore::ReplyStore(std::span<char> entries, size_t slots)
    : entries_(entries.first(entries.size() / kAlignment * kAlignment)),
      slots_(slots),
      mostEntries_(slots / 4 * 3) {}

size_t ReplyStore::Footprint(std::string_view key, std::string_view reply) {
    return RoundUp(sizeof(Header) + key.size() + reply.size());
}

ReplyStore::Header& ReplyStore::HeaderAt(size_t offset) const {
    return *std::launder(reinterpret_cast<Header*>(entries_.data() + offset));
}

std::string_view ReplyStore::KeyOf(const Header& header) {
    return {reinterpret_cast<const char*>(&header + 1), header.keyLength};
}

size_t ReplyStore::SizeOf(const Header& header) {
    return RoundUp(sizeof(Header) + header.keyLength + header.replyLength);
}

ReplyStore::Header* ReplyStore::HeaderOf(std::string_view key, uint32_t hashBits) const {
    const size_t mask = slots_.size() - 1;
    // The table is never full, so every run of filled slots ends.
    for (size_t slot = hashBits & mask; slots_[slot].place != 0; slot = (slot + 1) & mask) {
        if (slots_[slot].hashBits == hashBits) {
            Header& header = HeaderAt(OffsetOf(slots_[slot].place));
            if (KeyOf(header) == key) {
                return &header;
            }
        }
    }
    return nullptr;
}

std::optional<std::string_view> ReplyStore::Find(std::string_view key, uint32_t hashBits) const {
    Header* const header = HeaderOf(key, hashBits);
    if (header == nullptr) {
        return std::nullopt;
    }
    // Read first, so that a reply asked for often is not written to by every find.
    const std::atomic_ref<uint32_t> used(header->used);
    if (used.load(std::memory_order_relaxed) == 0) {
        used.store(1, std::memory_order_relaxed);
    }
    return std::string_view(KeyOf(*header).data() + header->keyLength, header->replyLength);
}

void ReplyStore::Keep(std::string_view key, uint32_t hashBits, std::string_view reply) {
    const size_t size = Footprint(key, reply);
    if (size > entries_.size() || mostEntries_ == 0) {
        return;
    }
    // Each entry is spared at most once, so this ends.
    std::optional<size_t> room;
    while (count_ == mostEntries_ || !(room = RoomFor(size))) {
        PassOldest();
    }
    Claim(*room, size);
    ++count_;
    char* const entry = entries_.data() + *room;
    new (entry) Header{static_cast<uint32_t>(key.size()), static_cast<uint32_t>(reply.size()),
                       hashBits, 0};
    std::memcpy(entry + sizeof(Header), key.data(), key.size());
    std::memcpy(entry + sizeof(Header) + key.size(), reply.data(), reply.size());

    const size_t mask = slots_.size() - 1;
    size_t slot = hashBits & mask;
    while (slots_[slot].place != 0) {
        slot = (slot + 1) & mask;
    }
    slots_[slot] = {hashBits, PlaceOf(*room)};
}

std::optional<size_t> ReplyStore::RoomFor(size_t size) const {
    if (wrapped_) {
        if (oldest_ - newestEnd_ >= size) {
            return newestEnd_;
        }
        return std::nullopt;
    }
    if (entries_.size() - newestEnd_ >= size) {
        return newestEnd_;
    }
    if (oldest_ >= size) {
        return 0;
    }
    return std::nullopt;
}

void ReplyStore::Claim(size_t offset, size_t size) {
    if (!wrapped_ && offset != newestEnd_) {
        wrapped_ = true;
        wrapEnd_ = newestEnd_;
    }
    newestEnd_ = offset + size;
    held_ += size;
}

void ReplyStore::PassOldest() {
    const size_t from = oldest_;
    Header& header = HeaderAt(from);
    const size_t size = SizeOf(header);
    const size_t slot = SlotOf(header, from);
    const bool used = header.used != 0;  // a keep has the store alone

    oldest_ += size;
    held_ -= size;
    --count_;
    if (wrapped_ && oldest_ == wrapEnd_) {
        oldest_ = 0;
        wrapped_ = false;
    }
    if (count_ == 0) {
        oldest_ = newestEnd_ = 0;
        wrapped_ = false;
    }
    if (!used) {
        EmptySlot(slot);
        return;
    }
    // The entry's own bytes are free now, so there is room for it at the newest end, though it
    // may overlap where it was.
    const size_t to = *RoomFor(size);
    std::memmove(entries_.data() + to, entries_.data() + from, size);
    Claim(to, size);
    ++count_;
    HeaderAt(to).used = 0;
    slots_[slot].place = PlaceOf(to);
}

size_t ReplyStore::SlotOf(const Header& header, size_t offset) const {
    const size_t mask = slots_.size() - 1;
    size_t slot = header.hashBits & mask;
    while (slots_[slot].place != PlaceOf(offset)) {
        slot = (slot + 1) & mask;
    }
    return slot;
}

void ReplyStore::EmptySlot(size_t slot) {
    // A later slot of the run may fill the hole unless its own home lies after the hole, where
    // a find that starts at its home would never reach it.
    const size_t mask = slots_.size() - 1;
    size_t hole = slot;
    for (size_t next = (hole + 1) & mask; slots_[next].place != 0; next = (next + 1) & mask) {
        const size_t home = slots_[next].hashBits & mask;
        if (((next - home) & mask) >= ((next - hole) & mask)) {
            slots_[hole] = slots_[next];
            hole = next;
        }
    }
    slots_[hole] = {};
}

}  // namespace websterd
