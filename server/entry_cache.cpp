/*
 * Spreads the texts over shards by key, each with its own lock and share of the budget. Age is the
 * order of storing: a Find does not renew it. Texts are shared, so one let go lives on while a
 * caller holds it.
 */
#include "server/entry_cache.h"

namespace websterd {

std::shared_ptr<const std::string> EntryCache::Find(uint32_t key) const {
    Shard& shard = ShardOf(key);
    std::lock_guard lock(shard.mutex);
    const auto found = shard.texts.find(key);
    return found == shard.texts.end() ? nullptr : found->second;
}

std::shared_ptr<const std::string> EntryCache::Store(uint32_t key, std::string text) {
    auto stored = std::make_shared<const std::string>(std::move(text));
    if (stored->size() > shardBudget_) {
        return stored;
    }
    Shard& shard = ShardOf(key);
    std::lock_guard lock(shard.mutex);
    const auto [at, inserted] = shard.texts.emplace(key, stored);
    if (!inserted) {
        return at->second;
    }
    shard.age.push_back(key);
    shard.bytes += stored->size();
    // The new text fits the share by itself, so it is never the one let go here.
    while (shard.bytes > shardBudget_) {
        const auto oldest = shard.texts.find(shard.age.front());
        shard.bytes -= oldest->second->size();
        shard.texts.erase(oldest);
        shard.age.pop_front();
    }
    return stored;
}

}  // namespace websterd
