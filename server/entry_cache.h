// A bounded cache of definition texts that many threads read and fill at once.
//
// Reading an entry of a dictzip file means inflating a whole chunk of about 60 KB; the words
// that people look up are few and come back often, so their texts are kept, up to a budget of
// bytes, and the oldest are let go first. The cache knows nothing about where texts come from.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace websterd {

class EntryCache {
  public:
    explicit EntryCache(size_t budgetBytes) : shardBudget_(budgetBytes / kShards) {}

    // The text stored under key, or null.
    std::shared_ptr<const std::string> Find(uint32_t key) const;

    // Stores text under key (unless it alone exceeds a shard's share of the budget) and returns
    // it; when another thread stored the key first, that text is returned instead.
    std::shared_ptr<const std::string> Store(uint32_t key, std::string text);

  private:
    static constexpr size_t kShards = 16;
    struct Shard {
        mutable std::mutex mutex;
        std::unordered_map<uint32_t, std::shared_ptr<const std::string>> texts;
        std::deque<uint32_t> age;  // keys, oldest first
        size_t bytes = 0;
    };
    Shard& ShardOf(uint32_t key) const { return shards_[key % kShards]; }

    size_t shardBudget_;
    mutable std::array<Shard, kShards> shards_;
};

}  // namespace websterd
