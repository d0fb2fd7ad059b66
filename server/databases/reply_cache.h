// The finished replies kept so that a request asked again is answered with a copy: a bounded
// map from a reply's key to its bytes, read and filled by every event loop at once.
//
// The budget is what the kept replies take: each shard's entries live in memory mapped for the
// cache alone, apart from the allocator's arenas, so that letting replies go and keeping new
// ones of other sizes leaves no holes there, and the tables that find them are counted in it
// too; a budget of 32 MB costs at most 32 MB, touched as it fills. Which reply goes first is
// the shard's store's to decide (reply_store.h). A reply is kept only at its key's second miss
// within a while (the misses of about as many keys as the budget holds replies): in a stream
// of different words, most are asked once, and keeping each would cost its copy and the letting
// go of one that is asked again, for nothing. Lookups share a shard's lock, so the loops that
// serve one popular word do not queue for it; only a store takes a shard alone. A lookup copies
// the reply out while it holds the shard, so that no count of users is written. It knows
// nothing of what a key names; see databases.h.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "server/databases/reply_store.h"

namespace websterd {

class ReplyCache {
  public:
    // Enough that the loops seldom meet on one shard's lock, which every lookup writes.
    static constexpr size_t kShards = 64;

    // About what a kept reply takes, which sizes the memory of keys that missed once.
    static constexpr size_t kTypicalFootprint = 1024;

    explicit ReplyCache(size_t budgetBytes);
    ~ReplyCache();
    ReplyCache(const ReplyCache&) = delete;
    ReplyCache& operator=(const ReplyCache&) = delete;

    // Appends the reply kept under key to out and marks it used; false, out unchanged, when
    // none is.
    bool AppendTo(std::string_view key, std::string& out);

    // The reply to key was made afresh: keeps a copy when key missed once before lately,
    // letting replies not used lately go until it fits, and otherwise remembers that key
    // missed. A reply that with its key takes more than a shard's store holds is not kept, and
    // a key kept already keeps the reply it has.
    void Offer(std::string_view key, std::string_view reply);

    // What the kept replies' entries take from the budget now; the tables, set aside at the
    // start, are not counted here.
    size_t HeldBytes();

    // What an entry of this key and reply takes from the budget.
    static size_t Footprint(std::string_view key, std::string_view reply) {
        return ReplyStore::Footprint(key, reply);
    }

    // What the entries of one shard may take together: its share of the budget less its table.
    size_t ShardStoreBytes() const { return storeBytes_; }

  private:
    // Each on cache lines of its own, so that a lock taken on one shard does not move its
    // neighbour's lines between cores.
    struct alignas(64) Shard {
        std::shared_mutex mutex;
        std::optional<ReplyStore> store;  // none when the budget keeps nothing
        // The hashes of keys that missed once, each in the slot its hash picks, so that a key
        // is forgotten once another takes its slot. Read and written without the lock: a
        // lost write only keeps a reply one miss later.
        std::vector<std::atomic<size_t>> missedOnce;
    };

    // True when key missed once before and is still remembered; otherwise remembers it.
    static bool MissedBefore(Shard& shard, size_t hash);

    Shard& ShardOf(size_t hash) { return shards_[hash % kShards]; }
    // The shard took the hash's low part; its store finds keys by the rest.
    static uint32_t HashBitsOf(size_t hash) { return static_cast<uint32_t>(hash / kShards); }

    size_t storeBytes_ = 0;
    char* mapped_ = nullptr;  // every shard's store's entries, storeBytes_ each
    std::array<Shard, kShards> shards_;
};

}  // namespace websterd
