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
// readers hold a shard under a slot of their thread's (reader_slot_locks.h), and a reader may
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

#include "server/databases/reader_slot_locks.h"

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
        const size_t number = ShardNumber(key);
        const Shard& shard = shards_[number];
        const std::shared_lock lock(locks_[number]);
        const auto found = shard.texts.find(key);
        return found == shard.texts.end() ? nullptr : found->second.text;
    }

    // Appends the text stored under key to out; false, out unchanged, when there is none.
    bool AppendTo(KeyView key, std::string& out) const {
        const size_t number = ShardNumber(key);
        const Shard& shard = shards_[number];
        const std::shared_lock lock(locks_[number]);
        const auto found = shard.texts.find(key);
        if (found == shard.texts.end()) {
            return false;
        }
        out += found->second.characters;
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
        const size_t number = ShardNumber(key);
        Shard& shard = shards_[number];
        const std::lock_guard lock(locks_[number]);
        const auto [at, inserted] = shard.texts.emplace(Key(key), Kept{stored, *stored});
        if (!inserted) {
            return at->second.text;
        }
        shard.age.push_back(&at->first);  // a node's key stays in place while the node lives
        shard.bytes += bytes;
        while (shard.bytes > shardBudget_) {
            const auto oldest = shard.texts.find(*shard.age.front());
            shard.bytes -= Footprint(oldest->first, *oldest->second.text);
            shard.age.pop_front();
            shard.texts.erase(oldest);
        }
        return stored;
    }

  private:
    static constexpr size_t kShards = ReaderSlotLocks::kLocks;  // a lock each
    // The text, and its characters as seen from the map's node, so that copying them out does
    // not first read the string that holds them (another cache line a lookup would miss).
    struct Kept {
        std::shared_ptr<const std::string> text;
        std::string_view characters;
    };
    struct Shard {
        std::unordered_map<Key, Kept, typename TextCacheKey<Key>::Hash,
                           typename TextCacheKey<Key>::Equal>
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

    static size_t ShardNumber(KeyView key) {
        return typename TextCacheKey<Key>::Hash{}(key) % kShards;
    }

    size_t shardBudget_;
    std::array<Shard, kShards> shards_;
    mutable ReaderSlotLocks locks_;
};

// An entry's text by its number in the dictionary.
using EntryCache = TextCache<uint32_t>;

}  // namespace websterd
