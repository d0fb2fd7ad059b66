// One of websterd's event loops: a thread's epoll over the listening sockets (one for each
// protocol served) and the connections it serves. All loops share the listening sockets, the
// read-only databases, the table of open connections (connection_table.h) and the stop event;
// nothing else passes between them but their mail (loop_mailbox.h): a loop may ask another to close
// a connection the table chose to make room, and hands each connection it accepts to the loop that
// serves the fewest, keeping it among equals, so that a lone connection is never handed over and a
// few long-lived ones do not crowd onto one loop while others idle.
//
// Each turn of the loop answers at most one request of every connection that has work, so
// that a connection with many costly requests queued delays each other one by at most one
// request a turn, and the stop is seen between any two requests. (One request a turn kept a
// well-behaved client's latency under a pattern flood several times lower than a 100 µs slice
// of requests did, at no cost to plain traffic.) A loop reads a client
// only while its connection wants input, writes each batch of replies with one send, closes a
// connection that sends no complete request in time or stays idle too long, and after a close
// it did not get from the client lingers briefly, draining what the client still sends, so
// that the last reply is not lost to a reset. Each turn reads the steady clock once, after the
// wait: the time-outs are kept in that time, the wait ends at the earliest of them at the
// latest, and what is due is expired before the next wait.
//
// A drain ends a loop gently: it takes in the connections waiting in its backlog, closes its
// listener, so that new connections go to other servers, and closes each connection in order
// once it has no request in progress; it reads each connection once more at most, so that
// what a client had sent is answered but a client that keeps sending cannot hold the drain. It
// ends when none is left. A stop, which may come during
// a drain, closes whatever is left at once.
#pragma once

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/file_descriptor.h"
#include "server/loop/by_socket.h"
#include "server/loop/connection.h"
#include "server/loop/connection_deadlines.h"
#include "server/loop/connection_table.h"
#include "server/loop/loop_counters.h"
#include "server/loop/loop_mailbox.h"

namespace websterd {

class EventLoop;

struct ServiceShared {
    const CurrentDatabases& databases;
    std::chrono::milliseconds idleTimeout;
    ConnectionTable& connections;
    int stopEvent;      // an eventfd that turns readable once the service is to stop
    int drainEvent;     // an eventfd that turns readable once the service is to drain
    bool timeRequests;  // whether request latencies are measured (the metrics are served)
    std::atomic<bool> stopping{false};
    std::atomic<uint64_t> accepted{0};  // connections accepted so far, by every loop
    std::vector<EventLoop*> loops{};    // by number, filled before any loop runs
};

// A loop's copy of a listening socket, and the protocol its connections speak.
struct LoopListener {
    base::FileDescriptor socket;
    const SessionMaker* sessions;
};

class EventLoop {
  public:
    // Takes the listening sockets (one for each protocol served); number is the loop's place
    // in ServiceShared::loops. On failure returns null and says why in error.
    static std::unique_ptr<EventLoop> Create(ServiceShared& shared, unsigned number,
                                             std::vector<LoopListener> listeners,
                                             std::string& error);
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;
    ~EventLoop();

    // Serves until the stop event, then closes every connection; or until the drain event, and
    // then until the last connection has been closed in order.
    void Run();

    // Once Run has returned: the connections that ended while the loop drained, and those it
    // closed in the middle of a request at the stop.
    uint64_t DrainedCount() const { return drained_; }
    uint64_t CutCount() const { return cut_; }

    // From any thread, at any time.
    const LoopCounters& Counters() const { return counters_; }

    // From any thread: asks this loop to close one of its connections to make room.
    void Evict(const ConnectionTable::Evicted& evicted);

    // From any thread: wakes the loop once, so that a loop waiting with nothing to do lets go
    // of a set of databases that has been replaced.
    void Wake() { mailbox_->Wake(); }

    // How many connections the loop serves, counting those handed to it and not yet taken in.
    unsigned ConnectionCount() const { return connectionCount_.load(std::memory_order_relaxed); }

  private:
    using Clock = std::chrono::steady_clock;
    EventLoop(ServiceShared& shared, unsigned number, std::vector<LoopListener> listeners,
              base::FileDescriptor epoll, base::FileDescriptor mailEvent);

    struct Client {
        Client(base::FileDescriptor socket, Connection connection, uint64_t sequence,
               std::shared_ptr<ConnectionTable::Activity> activity)
            : socket(std::move(socket)),
              connection(std::move(connection)),
              sequence(sequence),
              activity(std::move(activity)) {}
        base::FileDescriptor socket;
        Connection connection;
        uint64_t sequence;  // in the order of accepts
        std::shared_ptr<ConnectionTable::Activity> activity;
        bool lingering = false;
        bool queued = false;  // in ready_, to be served again next turn
        bool readWhileDraining = false;
        uint64_t drained = 0;         // bytes thrown away while lingering
        uint32_t events = 0;          // what epoll is asked to report
        Clock::time_point askedAt{};  // of the request whose reply comes later, when timed
    };

    Client* FindClient(int socket);
    // How long the wait may last, in epoll's milliseconds: until the earliest deadline.
    int WaitTimeout(Clock::time_point now) const;
    // Accepts from the listeners whose bits are set in which (all by default).
    void AcceptWaiting(Clock::time_point now, uint32_t which = ~uint32_t{0});
    EventLoop& LeastBusyLoop();
    void Place(base::FileDescriptor socket, const sockaddr_storage& peer,
               const SessionMaker& sessions, Clock::time_point now);
    void TakeInHandedOver(Clock::time_point now);
    void Admit(base::FileDescriptor socket, const sockaddr* peer, uint64_t sequence,
               const SessionMaker& sessions, Clock::time_point now);
    // False when accepting is to rest a moment.
    bool AcceptFrom(const LoopListener& listener, Clock::time_point now);
    // The listener's place in listeners_, or -1 for a socket that is none of them.
    int ListenerIndex(int socket) const;
    // Stops or resumes watching every listener.
    bool WatchListeners(int operation);
    void Serve(int socket, uint32_t events, Clock::time_point now);
    void ServeReady(Clock::time_point now);
    void Receive(Client& client, Clock::time_point now);
    void AnswerOne(Client& client, Clock::time_point now);
    // The request answered last on this connection, taken at started, into the counters.
    void CountAnswered(const Client& client, Clock::time_point started);
    void Flush(Client& client, Clock::time_point now);
    void Settle(Client& client, Clock::time_point now);
    void End(int socket, EndReason reason);
    void TakeMail(Clock::time_point now);
    void Resume(const std::vector<LoopMailbox::Resumption>& resumptions, Clock::time_point now);
    void EndEvicted(const std::vector<LoopMailbox::Eviction>& evictions);
    void EndAll();
    void StartDraining(Clock::time_point now);
    void EndOnceIdle(Client& client, Clock::time_point now);
    bool DrainedAll();
    bool MayRead(const Client& client) const;
    void ExpireDeadlines(Clock::time_point now);
    void PauseAccepting(Clock::time_point now);
    bool Control(int operation, int socket, uint32_t events);
    bool Stopping() const { return shared_.stopping.load(std::memory_order_relaxed); }

    ServiceShared& shared_;
    const unsigned number_;
    std::vector<LoopListener> listeners_;  // closed, and emptied, by the drain
    base::FileDescriptor epoll_;
    BySocket<std::unique_ptr<Client>> clients_;
    std::vector<int> ready_;  // connections with requests left over from their last turn
    ConnectionDeadlines idle_;
    ConnectionDeadlines linger_;
    std::optional<Clock::time_point> acceptPausedUntil_;

    // Shared with the wakers of replies that come later, which may outlive the loop.
    std::shared_ptr<LoopMailbox> mailbox_;
    // Connections handed over in the mail, taken in once the turn's events are handled.
    std::vector<LoopMailbox::Connection> handedOver_;
    std::atomic<unsigned> connectionCount_{0};

    LoopCounters counters_;
    bool draining_ = false;
    uint64_t drained_ = 0;
    uint64_t cut_ = 0;
};

}  // namespace websterd
