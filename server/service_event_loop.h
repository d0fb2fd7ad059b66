// One of websterd's event loops: a thread's epoll over its own listening socket and the
// connections it accepted there. All loops share the read-only databases, the count of open
// connections and the stop event; nothing else passes between them. A loop reads a client
// only while its connection wants input, writes each batch of replies with one send, closes
// a connection that stays idle too long, and after a close it did not get from the client
// lingers briefly, draining what the client still sends, so that the last reply is not lost
// to a reset.
#pragma once

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "server/connection.h"
#include "server/connection_deadlines.h"
#include "server/service_fd.h"

namespace websterd {

struct ServiceShared {
    const CurrentDatabases& databases;
    std::chrono::milliseconds idleTimeout;
    unsigned maxConnections;
    int stopEvent;  // an eventfd that turns readable once the service is to stop
    std::atomic<unsigned> openConnections{0};
};

class EventLoop {
  public:
    // Takes the listening socket. On failure returns null and says why in error.
    static std::unique_ptr<EventLoop> Create(ServiceShared& shared, ScopedFd listener,
                                             std::string& error);
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;
    ~EventLoop();

    // Serves until the stop event; then closes every connection.
    void Run();

  private:
    using Clock = std::chrono::steady_clock;
    EventLoop(ServiceShared& shared, ScopedFd listener, ScopedFd epoll);

    struct Client {
        Client(ScopedFd socket, Connection connection)
            : socket(std::move(socket)), connection(std::move(connection)) {}
        ScopedFd socket;
        Connection connection;
        bool lingering = false;
        uint64_t drained = 0;  // bytes thrown away while lingering
        uint32_t events = 0;   // what epoll is asked to report
    };

    int NextTimeoutMs(Clock::time_point now) const;
    void AcceptWaiting(Clock::time_point now);
    void Admit(ScopedFd socket, const sockaddr* peer, Clock::time_point now);
    void Serve(int socket, uint32_t events, Clock::time_point now);
    void Receive(Client& client, Clock::time_point now);
    void Flush(Client& client, Clock::time_point now);
    void Settle(Client& client, Clock::time_point now);
    void End(int socket, EndReason reason, Clock::time_point now);
    void ExpireDeadlines(Clock::time_point now);
    void PauseAccepting(Clock::time_point now);
    void Control(int operation, int socket, uint32_t events);

    ServiceShared& shared_;
    ScopedFd listener_;
    ScopedFd epoll_;
    std::unordered_map<int, std::unique_ptr<Client>> clients_;
    ConnectionDeadlines idle_;
    ConnectionDeadlines linger_;
    std::optional<Clock::time_point> acceptPausedUntil_;
};

}  // namespace websterd
