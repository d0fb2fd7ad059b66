// ReplyCache: the shards and their memory, finding and offering replies, and remembering misses.

#include "server/databases/reply_cache.h"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <mutex>
#include <span>

namespace websterd {
namespace {

// A slot in a store's table for about every this many bytes of its share: as many as entries
// of a short definition's size, so that the table seldom lets a reply go before its bytes do,
// and at most a sixteenth of the share.
constexpr size_t kBytesPerSlot = 128;
constexpr size_t kFewestSlots = 16;

size_t SlotsFor(size_t shardBudget) {
    return std::bit_floor(std::max(kFewestSlots, shardBudget / kBytesPerSlot));
}

size_t HashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }

}  // namespace

ReplyCache::ReplyCache(size_t budgetBytes) {
    const size_t shardBudget = budgetBytes / kShards;
    const size_t slots = SlotsFor(shardBudget);
    const size_t tableBytes = slots * ReplyStore::kSlotBytes;
    // Each shard's block follows the last, so each is a whole number of boundaries long.
    constexpr size_t kAlignment = ReplyStore::kAlignment;
    storeBytes_ = shardBudget > tableBytes ? (shardBudget - tableBytes) / kAlignment * kAlignment : 0;
    if (storeBytes_ != 0) {
        // Pages are touched only as entries are written, so an empty cache takes next to nothing.
        void* mapped = mmap(nullptr, storeBytes_ * kShards, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (mapped == MAP_FAILED) {
            storeBytes_ = 0;  // keeping nothing is slower, never wrong
        } else {
            mapped_ = static_cast<char*>(mapped);
        }
    }

    constexpr size_t kFewestRemembered = 64;
    const size_t remembered = std::max(kFewestRemembered, shardBudget / kTypicalFootprint);
    for (size_t i = 0; i < kShards; ++i) {
        Shard& shard = shards_[i];
        shard.missedOnce = std::vector<std::atomic<size_t>>(remembered);
        if (storeBytes_ != 0) {
            shard.store.emplace(std::span(mapped_ + i * storeBytes_, storeBytes_), slots);
        }
    }
}

ReplyCache::~ReplyCache() {
    if (mapped_ != nullptr) {
        munmap(mapped_, storeBytes_ * kShards);
    }
}

bool ReplyCache::AppendTo(std::string_view key, std::string& out) {
    if (storeBytes_ == 0) {
        return false;
    }
    const size_t hash = HashOf(key);
    Shard& shard = ShardOf(hash);
    const std::shared_lock lock(shard.mutex);
    const std::optional<std::string_view> reply = shard.store->Find(key, HashBitsOf(hash));
    if (!reply) {
        return false;
    }
    out += *reply;
    return true;
}

size_t ReplyCache::HeldBytes() {
    size_t held = 0;
    for (Shard& shard : shards_) {
        const std::shared_lock lock(shard.mutex);
        held += shard.store ? shard.store->HeldBytes() : 0;
    }
    return held;
}

bool ReplyCache::MissedBefore(Shard& shard, size_t hash) {
    // An empty slot holds 0, which no remembered hash is.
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
    if (Footprint(key, reply) > storeBytes_) {
        return;
    }
    const size_t hash = HashOf(key);
    Shard& shard = ShardOf(hash);
    if (!MissedBefore(shard, hash)) {
        return;
    }
    const std::unique_lock lock(shard.mutex);
    if (shard.store->Contains(key, HashBitsOf(hash))) {
        return;
    }
    shard.store->Keep(key, HashBitsOf(hash), reply);
}

}  // namespace websterd
