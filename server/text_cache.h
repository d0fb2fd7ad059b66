// A bounded cache of texts that many threads read and fill at once, under keys of one type.
//
// The server keeps two kinds of text this way: the entries of a dictionary as read from its
// file (reading an entry of a dictzip file means inflating a whole chunk of about 60 KB), and
// finished replies (so that a found word is converted and framed once, not on every request).
// The words that people look up are few and come back often, so their texts are kept, up to a
// budget of bytes that counts the keys too, and the oldest are let go first. The cache knows
// nothing about where its texts come from.
//
// Every event loop reads the finished replies at once, so reading them must not make the loops
// wait for one another: a text key is looked up as it stands (no key string is made for it),
// readers hold a shard under a slot of their thread's (reader_slot_lock.h), and a reader may
// take a copy of the text while the shard is held instead of a reference whose count every
// reader would write.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

#include "server/reader_slot_lock.h"

namespace websterd {

// How a key is passed, hashed and compared: text keys as a view of their characters.
template <typename Key>
struct TextCacheKey {
    using View = const Key&;
    using Hash = std::hash<Key>;
    using Equal = std::equal_to<Key>;
};

template <>
struct TextCacheKey<std::string> {
    using View = std::string_view;
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    using Equal = std::equal_to<>;
};

template <typename Key>
class TextCache {
  public:
    using KeyView = typename TextCacheKey<Key>::View;

    explicit TextCache(size_t budgetBytes) : shardBudget_(budgetBytes / kShards) {}

    // The text stored under key, or null.
    std::shared_ptr<const std::string> Find(KeyView key) const {
        Shard& shard = ShardOf(key);
        const std::shared_lock lock(shard.mutex);
        const auto found = shard.texts.find(key);
        return found == shard.texts.end() ? nullptr : found->second;
    }

    // Appends the text stored under key to out; false, out unchanged, when there is none.
    bool AppendTo(KeyView key, std::string& out) const {
        Shard& shard = ShardOf(key);
        const std::shared_lock lock(shard.mutex);
        const auto found = shard.texts.find(key);
        if (found == shard.texts.end()) {
            return false;
        }
        out += *found->second;
        return true;
    }

    // Stores text under key (unless the two alone exceed a shard's share of the budget) and
    // returns it; when another thread stored the key first, that text is returned instead.
    std::shared_ptr<const std::string> Store(KeyView key, std::string text) {
        auto stored = std::make_shared<const std::string>(std::move(text));
        const size_t bytes = Footprint(key, *stored);
        if (bytes > shardBudget_) {
            return stored;
        }
        Shard& shard = ShardOf(key);
        const std::lock_guard lock(shard.mutex);
        const auto [at, inserted] = shard.texts.emplace(Key(key), stored);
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
        mutable ReaderSlotLock mutex;
        std::unordered_map<Key, std::shared_ptr<const std::string>,
                           typename TextCacheKey<Key>::Hash, typename TextCacheKey<Key>::Equal>
            texts;
        std::deque<const Key*> age;  // the keys in texts, oldest first
        size_t bytes = 0;
    };

    static size_t Footprint(KeyView key, const std::string& text) {
        if constexpr (std::is_same_v<Key, std::string>) {
            return key.size() + text.size();
        } else {
            return text.size();
        }
    }

    Shard& ShardOf(KeyView key) const {
        return shards_[typename TextCacheKey<Key>::Hash{}(key) % kShards];
    }

    size_t shardBudget_;
    mutable std::array<Shard, kShards> shards_;
};

// An entry's text by its number in the dictionary.
using EntryCache = TextCache<uint32_t>;

}  // namespace websterd
