// ConnectionDeadlines: a list kept in order of deadline by only ever appending.

#include "server/loop/connection_deadlines.h"

namespace websterd {

void ConnectionDeadlines::Touch(int socket, Clock::time_point now) {
    std::list<Entry>::iterator* const place = places_.Find(socket);
    if (place == nullptr) {
        entries_.push_back(Entry{socket, now + timeout_});
        places_.Put(socket, std::prev(entries_.end()));
        return;
    }
    // Moving the node keeps its place valid and costs no allocation on the busy path.
    (*place)->deadline = now + timeout_;
    entries_.splice(entries_.end(), entries_, *place);
}

void ConnectionDeadlines::Remove(int socket) {
    if (std::list<Entry>::iterator* const place = places_.Find(socket)) {
        entries_.erase(*place);
        places_.Erase(socket);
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
        places_.Erase(entries_.front().socket);
        entries_.pop_front();
    }
    return expired;
}

}  // namespace websterd
