// A bounded cache of texts that many threads read and fill at once, under keys of one type.
//
// The server keeps two kinds of text this way: the entries of a dictionary as read from its
// file (reading an entry of a dictzip file means inflating a whole chunk of about 60 KB), and
// finished replies (so that a found word is converted and framed once, not on every request).
// The words that people look up are few and come back often, so their texts are kept, up to a
// budget of bytes that counts the keys too, and the oldest are let go first. The cache knows
// nothing about where its texts come from.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <unordered_map>

namespace websterd {

template <typename Key>
class TextCache {
  public:
    explicit TextCache(size_t budgetBytes) : shardBudget_(budgetBytes / kShards) {}

    // The text stored under key, or null.
    std::shared_ptr<const std::string> Find(const Key& key) const {
        Shard& shard = ShardOf(key);
        std::lock_guard lock(shard.mutex);
        const auto found = shard.texts.find(key);
        return found == shard.texts.end() ? nullptr : found->second;
    }

    // Stores text under key (unless the two alone exceed a shard's share of the budget) and
    // returns it; when another thread stored the key first, that text is returned instead.
    std::shared_ptr<const std::string> Store(const Key& key, std::string text) {
        auto stored = std::make_shared<const std::string>(std::move(text));
        const size_t bytes = Footprint(key, *stored);
        if (bytes > shardBudget_) {
            return stored;
        }
        Shard& shard = ShardOf(key);
        std::lock_guard lock(shard.mutex);
        const auto [at, inserted] = shard.texts.emplace(key, stored);
        if (!inserted) {
            return at->second;
        }
        shard.age.push_back(&at->first);  // a node's key stays in place while the node lives
        shard.bytes += bytes;
        while (shard.bytes > shardBudget_) {
            const auto oldest = shard.texts.find(*shard.age.front());
            shard.bytes -= Footprint(oldest->first, *oldest->second);
            shard.age.pop_front();
            shard.texts.erase(oldest);
        }
        return stored;
    }

  private:
    static constexpr size_t kShards = 16;
    struct Shard {
        mutable std::mutex mutex;
        std::unordered_map<Key, std::shared_ptr<const std::string>> texts;
        std::deque<const Key*> age;  // the keys in texts, oldest first
        size_t bytes = 0;
    };

    static size_t Footprint(const Key& key, const std::string& text) {
        if constexpr (std::is_same_v<Key, std::string>) {
            return key.size() + text.size();
        } else {
            return text.size();
        }
    }

    Shard& ShardOf(const Key& key) const { return shards_[std::hash<Key>{}(key) % kShards]; }

    size_t shardBudget_;
    mutable std::array<Shard, kShards> shards_;
};

// An entry's text by its number in the dictionary.
using EntryCache = TextCache<uint32_t>;

}  // namespace websterd
