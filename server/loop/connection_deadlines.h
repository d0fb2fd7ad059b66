// Connections ordered by when they time out, under one fixed time-out: touching a connection
// moves it to the back, so the front is always the next to expire and every operation takes
// constant time. Connections are named by their socket.
#pragma once

#include <chrono>
#include <list>
#include <optional>
#include <utility>
#include <vector>

#include "server/loop/by_socket.h"

namespace websterd {

class ConnectionDeadlines {
  public:
    using Clock = std::chrono::steady_clock;

    explicit ConnectionDeadlines(Clock::duration timeout) : timeout_(timeout) {}

    // Starts the connection's time-out afresh from now.
    void Touch(int socket, Clock::time_point now);
    void Remove(int socket);

    std::optional<Clock::time_point> Earliest() const;
    // Whether a connection has gained a deadline it did not have since the last call. Until
    // one does, deadlines only move later or go, so none comes before the earliest seen then.
    bool TakeGained() { return std::exchange(gained_, false); }
    // Removes and returns the connections whose time-out has passed, oldest first.
    std::vector<int> TakeExpired(Clock::time_point now);

  private:
    struct Entry {
        int socket;
        Clock::time_point deadline;
    };
    // A connection's entry, and when it was last touched: a loop touches a connection at each
    // receive and send, mostly at the same coarse time, and then reads nothing but this.
    struct Place {
        std::list<Entry>::iterator entry;
        Clock::time_point touched;
    };
    Clock::duration timeout_;
    std::list<Entry> entries_;  // earliest deadline first
    BySocket<Place> places_;
    bool gained_ = false;
};

}  // namespace websterd
