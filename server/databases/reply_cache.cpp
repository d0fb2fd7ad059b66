// ReplyCache: finding, keeping and letting go of replies, and what each costs in memory.

#include "server/databases/reply_cache.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <utility>

namespace websterd {
namespace {

// What the allocator takes for a block asked for with size bytes: glibc's malloc rounds a
// block with its size word up to 16 bytes, and none is smaller than 32.
size_t Allocated(size_t size) {
    constexpr size_t kHeader = sizeof(size_t);
    constexpr size_t kAlignment = 16;
    constexpr size_t kSmallest = 32;
    const size_t block = (size + kHeader + kAlignment - 1) / kAlignment * kAlignment;
    return block < kSmallest ? kSmallest : block;
}

// A string's characters live in the string itself up to this many; longer ones in a block of
// their own.
size_t HeapOf(size_t length) {
    constexpr size_t kInPlace = 15;
    return length <= kInPlace ? 0 : Allocated(length + 1);
}

}  // namespace

ReplyCache::ReplyCache(size_t budgetBytes) : shardBudget_(budgetBytes / kShards) {
    constexpr size_t kFewestRemembered = 64;
    const size_t remembered = std::max(kFewestRemembered, shardBudget_ / kTypicalFootprint);
    for (Shard& shard : shards_) {
        shard.missedOnce = std::vector<std::atomic<size_t>>(remembered);
    }
}

size_t ReplyCache::Footprint(std::string_view key, std::string_view reply) {
    // A list node (two links and the entry), a map node (a link, the key's view, the list's
    // place and the hash kept beside them) and a bucket's pointer.
    constexpr size_t kListNode = 2 * sizeof(void*) + sizeof(Kept);
    constexpr size_t kMapNode = sizeof(void*) + sizeof(std::string_view) +
                                sizeof(std::list<Kept>::iterator) + sizeof(size_t);
    return Allocated(kListNode) + Allocated(kMapNode) + sizeof(void*) + HeapOf(key.size()) +
           HeapOf(reply.size());
}

bool ReplyCache::AppendTo(std::string_view key, std::string& out) {
    Shard& shard = ShardOf(Hash{}(key));
    const std::shared_lock lock(shard.mutex);
    const auto found = shard.byKey.find(key);
    if (found == shard.byKey.end()) {
        return false;
    }
    const Kept& kept = *found->second;
    // Read first, so that a reply asked for often is not written to by every lookup.
    if (!kept.used.load(std::memory_order_relaxed)) {
        kept.used.store(true, std::memory_order_relaxed);
    }
    out += kept.reply;
    return true;
}

size_t ReplyCache::HeldBytes() {
    size_t held = 0;
    for (Shard& shard : shards_) {
        const std::shared_lock lock(shard.mutex);
        held += shard.bytes;
    }
    return held;
}

bool ReplyCache::MissedBefore(Shard& shard, size_t hash) {
    // The shard took the hash's low part; the slot comes from the rest. An empty slot holds
    // 0, which no remembered hash is.
    const size_t remembered = hash | 1;
    std::atomic<size_t>& slot = shard.missedOnce[hash / kShards % shard.missedOnce.size()];
    if (slot.load(std::memory_order_relaxed) == remembered) {
        slot.store(0, std::memory_order_relaxed);
        return true;
    }
    slot.store(remembered, std::memory_order_relaxed);
    return false;
}

void ReplyCache::Offer(std::string_view key, std::string_view reply) {
    const size_t bytes = Footprint(key, reply);
    if (bytes > shardBudget_) {
        return;
    }
    const size_t hash = Hash{}(key);
    Shard& shard = ShardOf(hash);
    if (!MissedBefore(shard, hash)) {
        return;
    }
    const std::unique_lock lock(shard.mutex);
    if (shard.byKey.contains(key)) {
        return;
    }
    // Room is made before the new reply goes in, so that it is never the one let go; each entry
    // is spared at most once, so this ends.
    while (shard.bytes + bytes > shardBudget_) {
        Kept& oldest = shard.byUse.back();
        if (oldest.used.load(std::memory_order_relaxed)) {
            oldest.used.store(false, std::memory_order_relaxed);
            shard.byUse.splice(shard.byUse.begin(), shard.byUse, std::prev(shard.byUse.end()));
            continue;
        }
        shard.bytes -= Footprint(oldest.key, oldest.reply);
        shard.byKey.erase(oldest.key);
        shard.byUse.pop_back();
    }
    shard.byUse.emplace_front(std::string(key), std::string(reply));
    shard.byKey.emplace(shard.byUse.front().key, shard.byUse.begin());
    shard.bytes += bytes;
}

}  // namespace websterd
