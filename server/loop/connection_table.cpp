// ConnectionTable: admitting, choosing whom to close, and forgetting.

#include "server/loop/connection_table.h"

#include <algorithm>

namespace websterd {
namespace {

// Among equal ranks the older connection goes first, so the choice does not depend on the
// order of a hash table.
bool GoesBefore(const ConnectionTable::Activity& a, uint64_t aId,
                const ConnectionTable::Activity& b, uint64_t bId) {
    return std::pair(a.EvictionRank(), aId) < std::pair(b.EvictionRank(), bId);
}

}  // namespace

ConnectionTable::Admitted ConnectionTable::Admit(unsigned loop, int socket,
                                                 const std::string& peerAddress,
                                                 Clock::time_point opened,
                                                 std::vector<Evicted>& evicted) {
    const std::lock_guard lock(mutex_);
    // Making room for the peer first may already make room in the table.
    for (auto peer = byPeer_.find(peerAddress);
         peer != byPeer_.end() && peer->second.size() >= maxPerPeer_;
         peer = byPeer_.find(peerAddress)) {
        const uint64_t id = Choose(peer->second);
        evicted.push_back({id, entries_.at(id).loop, entries_.at(id).socket});
        TakeOut(id);
    }
    while (!entries_.empty() && entries_.size() >= maxConnections_) {
        const uint64_t id = ChooseInTable();
        evicted.push_back({id, entries_.at(id).loop, entries_.at(id).socket});
        TakeOut(id);
    }
    const uint64_t id = nextId_++;
    auto activity = std::make_shared<Activity>(opened);
    entries_.emplace(id, Entry{loop, socket, peerAddress, activity});
    byPeer_[peerAddress].push_back(id);
    return {id, std::move(activity)};
}

void ConnectionTable::Remove(uint64_t id) {
    const std::lock_guard lock(mutex_);
    TakeOut(id);
}

size_t ConnectionTable::Count() const {
    const std::lock_guard lock(mutex_);
    return entries_.size();
}

uint64_t ConnectionTable::Choose(const std::vector<uint64_t>& ids) const {
    return *std::ranges::min_element(ids, [this](uint64_t a, uint64_t b) {
        return GoesBefore(*entries_.at(a).activity, a, *entries_.at(b).activity, b);
    });
}

uint64_t ConnectionTable::ChooseInTable() const {
    auto chosen = entries_.begin();
    for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
        if (GoesBefore(*entry->second.activity, entry->first, *chosen->second.activity,
                       chosen->first)) {
            chosen = entry;
        }
    }
    return chosen->first;
}

void ConnectionTable::TakeOut(uint64_t id) {
    const auto found = entries_.find(id);
    if (found == entries_.end()) {
        return;
    }
    const auto peer = byPeer_.find(found->second.peerAddress);
    std::erase(peer->second, id);
    if (peer->second.empty()) {
        byPeer_.erase(peer);
    }
    entries_.erase(found);
}

}  // namespace websterd
