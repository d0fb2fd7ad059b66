// ConnectionTable: admitting, choosing whom to close, and forgetting.

#include "server/loop/connection_table.h"

#include <algorithm>

namespace websterd {
namespace {

// Among equal ranks the one accepted first goes first, so the choice does not depend on the
// order of a hash table.
bool GoesBefore(const ConnectionTable::Activity& a, uint64_t aSequence,
                const ConnectionTable::Activity& b, uint64_t bSequence) {
    return std::pair(a.EvictionRank(), aSequence) < std::pair(b.EvictionRank(), bSequence);
}

}  // namespace

std::shared_ptr<ConnectionTable::Activity> ConnectionTable::Admit(uint64_t sequence, unsigned loop,
                                                                  int socket,
                                                                  const std::string& peerAddress,
                                                                  std::vector<Evicted>& evicted) {
    // Held to the end, so that no other loop can fill the room made here before the new entry is
    // in. Choose, ChooseInTable and TakeOut take no lock themselves and rely on the caller's.
    const std::lock_guard lock(mutex_);
    // Making room for the peer first may already make room in the table.
    for (auto peer = byPeer_.find(peerAddress);
         peer != byPeer_.end() && peer->second.size() >= maxPerPeer_;
         peer = byPeer_.find(peerAddress)) {
        const uint64_t chosen = Choose(peer->second);
        evicted.push_back({chosen, entries_.at(chosen).loop, entries_.at(chosen).socket});
        // Comes after the entry's loop and socket are copied, since it erases the entry. It may
        // also erase the peer's whole list, which is why the loop looks the peer up afresh each
        // round.
        TakeOut(chosen);
    }
    // With a limit of 3 and 3 entries, one goes and the new one makes 3 again. The test for empty
    // ends the loop under a limit of 0, and ChooseInTable needs an entry to start from.
    while (!entries_.empty() && entries_.size() >= maxConnections_) {
        const uint64_t chosen = ChooseInTable();
        evicted.push_back({chosen, entries_.at(chosen).loop, entries_.at(chosen).socket});
        TakeOut(chosen);
    }
    auto activity = std::make_shared<Activity>();
    entries_.emplace(sequence, Entry{loop, socket, peerAddress, activity});
    byPeer_[peerAddress].push_back(sequence);
    // Shared with the entry, so the owning loop can go on recording in it after the connection has
    // been taken out.
    return activity;
}

void ConnectionTable::Remove(uint64_t sequence) {
    const std::lock_guard lock(mutex_);
    TakeOut(sequence);
}

size_t ConnectionTable::Count() const {
    const std::lock_guard lock(mutex_);
    return entries_.size();
}

uint64_t ConnectionTable::Choose(const std::vector<uint64_t>& sequences) const {
    // The list must not be empty. Ranks (0, 0) for sequence 9 and (1, 500) for sequence 4 give 9:
    // rank counts before accept order.
    return *std::ranges::min_element(sequences, [this](uint64_t a, uint64_t b) {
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

void ConnectionTable::TakeOut(uint64_t sequence) {
    const auto found = entries_.find(sequence);
    if (found == entries_.end()) {
        return;
    }
    const auto peer = byPeer_.find(found->second.peerAddress);
    std::erase(peer->second, sequence);
    // Dropping an emptied list keeps byPeer_ from growing with every address seen, and keeps empty
    // lists from Choose.
    if (peer->second.empty()) {
        byPeer_.erase(peer);
    }
    entries_.erase(found);
}

}  // namespace websterd
