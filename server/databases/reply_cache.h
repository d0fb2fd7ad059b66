// The finished replies kept so that a request asked again is answered with a copy: a bounded
// map from a reply's key to its bytes, read and filled by every event loop at once.
//
// The budget counts what an entry really holds: its key and its text as allocated, and the
// nodes that find it and order it, so a budget of 32 MB costs about 32 MB. When a new reply
// does not fit, one not used since it was kept or last spared goes first: the clock's second
// chance, which approximates least recently used without a lookup writing anything but a mark
// that is set once. A reply is kept only at its key's second miss within a while (the misses
// of about as many keys as the budget holds replies): in a stream of different words, most
// are asked once, and keeping each would cost its copy, its allocation and the letting go of
// one that is asked again, for nothing. Lookups share a shard's lock, so the loops that serve one
// popular word do not queue for it; only a store takes a shard alone. A lookup copies the reply out
// while it holds the shard, so that no count of users is written. It knows nothing of what a key
// names; see databases.h.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <list>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace websterd {

class ReplyCache {
  public:
    // Enough that the loops seldom meet on one shard's lock, which every lookup writes.
    static constexpr size_t kShards = 64;

    // About what a kept reply takes, which sizes the memory of keys that missed once.
    static constexpr size_t kTypicalFootprint = 1024;

    explicit ReplyCache(size_t budgetBytes);
    ReplyCache(const ReplyCache&) = delete;
    ReplyCache& operator=(const ReplyCache&) = delete;

    // Appends the reply kept under key to out and marks it used; false, out unchanged, when
    // none is.
    bool AppendTo(std::string_view key, std::string& out);

    // The reply to key was made afresh: keeps a copy when key missed once before lately,
    // letting replies not used lately go until it fits, and otherwise remembers that key
    // missed. A reply that with its key takes more than a shard's share of the budget is not
    // kept, and a key kept already keeps the reply it has.
    void Offer(std::string_view key, std::string_view reply);

    // What the kept replies take from the budget now.
    size_t HeldBytes();

    // What an entry of this key and reply takes from the budget.
    static size_t Footprint(std::string_view key, std::string_view reply);

  private:
    struct Kept {
        Kept(std::string keyKept, std::string replyKept)
            : key(std::move(keyKept)), reply(std::move(replyKept)) {}

        std::string key;
        std::string reply;
        // Set by a lookup, cleared when the clock spares the entry once.
        mutable std::atomic<bool> used = false;
    };
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    // Each on cache lines of its own, so that a lock taken on one shard does not move its
    // neighbour's lines between cores.
    struct alignas(64) Shard {
        std::shared_mutex mutex;
        std::list<Kept> byUse;  // the newest, or the last spared, first
        // Keys seen in the list's own nodes, which stay in place while they live.
        std::unordered_map<std::string_view, std::list<Kept>::iterator, Hash, std::equal_to<>>
            byKey;
        size_t bytes = 0;
        // The hashes of keys that missed once, each in the slot its hash picks, so that a key
        // is forgotten once another takes its slot. Read and written without the lock: a
        // lost write only keeps a reply one miss later.
        std::vector<std::atomic<size_t>> missedOnce;
    };

    // True when key missed once before and is still remembered; otherwise remembers it.
    static bool MissedBefore(Shard& shard, size_t hash);

    Shard& ShardOf(size_t hash) { return shards_[hash % kShards]; }

    size_t shardBudget_;
    std::array<Shard, kShards> shards_;
};

}  // namespace websterd
