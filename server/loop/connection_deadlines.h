// Connections ordered by when they time out, under one fixed time-out: touching a connection
// moves it to the back, so the front is always the next to expire and every operation takes
// constant time. Connections are named by their socket. It reads no clock: the event loop
// passes the time of its turn.
#pragma once

#include <chrono>
#include <list>
#include <optional>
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
    // Removes and returns the connections whose time-out has passed, oldest first.
    std::vector<int> TakeExpired(Clock::time_point now);

  private:
    struct Entry {
        int socket;
        Clock::time_point deadline;
    };
    Clock::duration timeout_;
    std::list<Entry> entries_;  // earliest deadline first
    BySocket<std::list<Entry>::iterator> places_;
};

}  // namespace websterd
