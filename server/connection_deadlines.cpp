// ConnectionDeadlines: a list kept in order of deadline by only ever appending.

#include "server/connection_deadlines.h"

namespace websterd {

void ConnectionDeadlines::Touch(int socket, Clock::time_point now) {
    const auto found = places_.find(socket);
    if (found == places_.end()) {
        entries_.push_back(Entry{socket, now + timeout_});
        places_.emplace(socket, std::prev(entries_.end()));
        gained_ = true;
        return;
    }
    // Moving the node keeps its place valid and costs no allocation on the busy path.
    found->second->deadline = now + timeout_;
    entries_.splice(entries_.end(), entries_, found->second);
}

void ConnectionDeadlines::Remove(int socket) {
    const auto found = places_.find(socket);
    if (found != places_.end()) {
        entries_.erase(found->second);
        places_.erase(found);
    }
}

std::optional<ConnectionDeadlines::Clock::time_point> ConnectionDeadlines::Earliest() const {
    if (entries_.empty()) {
        return std::nullopt;
    }
    return entries_.front().deadline;
}

std::vector<int> ConnectionDeadlines::TakeExpired(Clock::time_point now) {
    std::vector<int> expired;
    while (!entries_.empty() && entries_.front().deadline <= now) {
        expired.push_back(entries_.front().socket);
        places_.erase(entries_.front().socket);
        entries_.pop_front();
    }
    return expired;
}

}  // namespace websterd
