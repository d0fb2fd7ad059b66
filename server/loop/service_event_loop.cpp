// EventLoop: accepting, reading, answering a request a turn, writing and timing out the
// connections of one thread.
//
// epoll reports events by socket number. That is safe because a number an event names still
// means the connection it meant when epoll reported it: this loop takes in new connections, its
// own and those other loops hand it, only after every event of a turn has been handled, so a
// socket closed during the turn cannot come back into its table under the same number while its
// stale events are still being handled; and whatever else refers to a connection by its number
// (the ready list, the deadlines) forgets it when the connection ends. Evictions asked for by
// other loops also carry the connection's place in the order of accepts, never used twice.

#include "server/loop/service_event_loop.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <iterator>
#include <string_view>

#include "server/log/service_log.h"
#include "server/loop/service_listener.h"

namespace websterd {
namespace {

constexpr size_t kReceiveBytes = 16 * 1024;
constexpr int kAcceptsPerWake = 64;
// After a close the client did not ask for: how long, and how much, it may still send
// before the socket is closed under it.
constexpr std::chrono::seconds kLingerTime{2};
constexpr uint64_t kLingerBytes = 1 << 20;
// The kernel's send buffer of a connection: room for the longest reply (27.7 KB) in one send.
// Left to itself the kernel grows it to megabytes for a client that does not read; set, it
// stays at twice this (the kernel's own bookkeeping), beside the connection's own bound on
// replies queued (Connection::kOutputLimit).
constexpr int kSendBufferBytes = 32 * 1024;
// When the process runs out of descriptors, accepting rests this long before trying again.
constexpr std::chrono::milliseconds kAcceptPause{100};
// Told to a client closed to make room, in the form of a fatal server error.
constexpr std::string_view kTooManyConnections = "ERROR FATAL too many connections\r\n\x80";

// Closes that mean a limit was reached are worth an operator's notice.
LogPriority PriorityOf(EndReason reason) {
    const bool limitReached = reason == EndReason::kEvicted || reason == EndReason::kNotWatched;
    return limitReached ? LogPriority::kWarning : LogPriority::kInfo;
}

bool WouldBlock(int fault) {
    return fault == EAGAIN || fault == EWOULDBLOCK || fault == EINTR;
}

// Takes what a client sent and nobody will read, so that closing the socket ends the
// connection in order rather than with a reset that could cut off replies still on their way;
// no more than the linger allows, so that a client that keeps sending cannot hold the loop here.
void DiscardUnread(int socket) {
    char bytes[kReceiveBytes];
    for (uint64_t taken = 0; taken < kLingerBytes;) {
        const ssize_t received = ::recv(socket, bytes, sizeof bytes, 0);
        if (received <= 0) {
            return;
        }
        taken += static_cast<uint64_t>(received);
    }
}

// Every loop watches the one listening socket: a new connection wakes one of those that wait
// rather than all of them.
constexpr uint32_t kListenerEvents = EPOLLIN | EPOLLEXCLUSIVE;

bool Watch(int epoll, int watched, uint32_t events, std::string& error) {
    epoll_event event{};
    event.events = events;
    event.data.fd = watched;
    if (::epoll_ctl(epoll, EPOLL_CTL_ADD, watched, &event) != 0) {
        error = std::string("cannot create an event loop: ") + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<EventLoop> EventLoop::Create(ServiceShared& shared, unsigned number,
                                             std::vector<LoopListener> listeners,
                                             std::string& error) {
    base::FileDescriptor epoll(::epoll_create1(EPOLL_CLOEXEC));
    base::FileDescriptor mailEvent(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!epoll.Valid() || !mailEvent.Valid()) {
        error = std::string("cannot create an event loop: ") + std::strerror(errno);
        return nullptr;
    }
    for (const LoopListener& listener : listeners) {
        if (!Watch(epoll.Get(), listener.socket.Get(), kListenerEvents, error)) {
            return nullptr;
        }
    }
    if (!Watch(epoll.Get(), shared.stopEvent, EPOLLIN, error) ||
        !Watch(epoll.Get(), shared.drainEvent, EPOLLIN, error) ||
        !Watch(epoll.Get(), mailEvent.Get(), EPOLLIN, error)) {
        return nullptr;
    }
    return std::unique_ptr<EventLoop>(new EventLoop(shared, number, std::move(listeners),
                                                    std::move(epoll), std::move(mailEvent)));
}

EventLoop::EventLoop(ServiceShared& shared, unsigned number, std::vector<LoopListener> listeners,
                     base::FileDescriptor epoll, base::FileDescriptor mailEvent)
    : shared_(shared),
      number_(number),
      listeners_(std::move(listeners)),
      epoll_(std::move(epoll)),
      idle_(shared.idleTimeout),
      linger_(kLingerTime),
      mailbox_(std::make_shared<LoopMailbox>(std::move(mailEvent))) {}

EventLoop::~EventLoop() = default;

void EventLoop::Run() {
    std::array<epoll_event, 256> events;
    Clock::time_point now = Clock::now();
    while (!Stopping()) {
        // Connections left with work from the last turn are served at once.
        const int timeout = ready_.empty() ? WaitTimeout(now) : 0;
        if (timeout != 0) {
            shared_.databases.LetGoIfReplaced();  // an old set is not kept while this loop waits
        }
        const int ready = ::epoll_wait(epoll_.Get(), events.data(), events.size(), timeout);
        now = Clock::now();
        uint32_t accept = 0;  // a bit for each listener with connections waiting
        bool drain = false;
        for (int i = 0; i < ready && !Stopping(); ++i) {
            const int socket = events[i].data.fd;
            if (const int listener = ListenerIndex(socket); listener >= 0) {
                accept |= uint32_t{1}
                          << listener;  // after the turn's events: see the opening comment
            } else if (socket == mailbox_->Event()) {
                TakeMail(now);
            } else if (socket == shared_.drainEvent) {
                drain = true;
            } else if (socket != shared_.stopEvent) {
                Serve(socket, events[i].events, now);
            }
        }
        if (Stopping()) {
            break;
        }
        if (drain) {
            StartDraining(now);
        }
        ServeReady(now);
        ExpireDeadlines(now);
        if (accept != 0) {
            AcceptWaiting(now, accept);
        }
        TakeInHandedOver(now);
        if (draining_ && DrainedAll()) {
            return;
        }
    }
    // Connections already waiting, and those handed over, are taken in only to be closed in
    // order: left in the backlog they would be reset when the listener goes, whatever they had
    // sent. While stopping, a loop keeps what it accepts.
    AcceptWaiting(Clock::now());
    std::ranges::move(mailbox_->Close().connections, std::back_inserter(handedOver_));
    TakeInHandedOver(Clock::now());
    EndAll();
}

void EventLoop::Evict(const ConnectionTable::Evicted& evicted) {
    mailbox_->SendEviction({evicted.socket, evicted.sequence});
}

EventLoop::Client* EventLoop::FindClient(int socket) {
    std::unique_ptr<Client>* const client = clients_.Find(socket);
    return client != nullptr ? client->get() : nullptr;
}

int EventLoop::WaitTimeout(Clock::time_point now) const {
    std::optional<Clock::time_point> next = acceptPausedUntil_;
    for (const ConnectionDeadlines* deadlines : {&idle_, &linger_}) {
        const std::optional<Clock::time_point> earliest = deadlines->Earliest();
        if (earliest && (!next || *earliest < *next)) {
            next = earliest;
        }
    }
    if (!next) {
        return -1;
    }
    // Rounded up, so that the wait does not end just before the deadline and spin.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - now);
    return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(wait.count(), 0, INT_MAX));
}

int EventLoop::ListenerIndex(int socket) const {
    for (size_t i = 0; i < listeners_.size(); ++i) {
        if (listeners_[i].socket.Get() == socket) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool EventLoop::WatchListeners(int operation) {
    bool done = true;
    for (const LoopListener& listener : listeners_) {
        done = Control(operation, listener.socket.Get(),
                       operation == EPOLL_CTL_DEL ? 0 : kListenerEvents) &&
               done;
    }
    return done;
}

void EventLoop::AcceptWaiting(Clock::time_point now, uint32_t which) {
    // No listener is left once the drain has closed them.
    for (size_t listener = 0; listener < listeners_.size(); ++listener) {
        if ((which >> listener & 1) != 0 && !AcceptFrom(listeners_[listener], now)) {
            return;  // accepting rests a moment
        }
    }
}

bool EventLoop::AcceptFrom(const LoopListener& listener, Clock::time_point now) {
    for (int i = 0; i < kAcceptsPerWake; ++i) {
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        base::FileDescriptor socket(::accept4(listener.socket.Get(),
                                              reinterpret_cast<sockaddr*>(&peer), &length,
                                              SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (socket.Valid()) {
            Place(std::move(socket), peer, *listener.sessions, now);
            continue;
        }
        const int fault = errno;
        if (fault == EMFILE || fault == ENFILE || fault == ENOBUFS || fault == ENOMEM) {
            Log(LogPriority::kWarning,
                std::string("accept: ") + std::strerror(fault) + "; accepting rests a moment");
            PauseAccepting(now);
            return false;
        }
        if (WouldBlock(fault)) {
            return true;
        }
        // Anything else (a connection reset while it waited) concerns that connection only.
    }
    return true;
}

// Among loops that serve as many, this one, so that nothing is handed over needlessly. Two loops
// that accept at once may choose the same one: the spread is as even as the moment allows.
EventLoop& EventLoop::LeastBusyLoop() {
    EventLoop* chosen = this;
    for (EventLoop* loop : shared_.loops) {
        if (loop->ConnectionCount() < chosen->ConnectionCount()) {
            chosen = loop;
        }
    }
    return *chosen;
}

void EventLoop::Place(base::FileDescriptor socket, const sockaddr_storage& peer,
                      const SessionMaker& sessions, Clock::time_point now) {
    const uint64_t sequence = shared_.accepted.fetch_add(1, std::memory_order_relaxed);
    EventLoop& owner = Stopping() || draining_ ? *this : LeastBusyLoop();
    if (&owner != this) {
        owner.connectionCount_.fetch_add(1, std::memory_order_relaxed);
        if (owner.mailbox_->SendConnection(socket, peer, sequence, sessions)) {
            return;
        }
        owner.connectionCount_.fetch_sub(1, std::memory_order_relaxed);  // it has ended
    }
    connectionCount_.fetch_add(1, std::memory_order_relaxed);
    Admit(std::move(socket), reinterpret_cast<const sockaddr*>(&peer), sequence, sessions, now);
}

void EventLoop::TakeInHandedOver(Clock::time_point now) {
    if (handedOver_.empty()) {
        return;  // the usual turn: no allocation, no work
    }
    std::vector<LoopMailbox::Connection> handedOver;
    handedOver.swap(handedOver_);
    for (LoopMailbox::Connection& connection : handedOver) {
        Admit(std::move(connection.socket), reinterpret_cast<const sockaddr*>(&connection.peer),
              connection.sequence, *connection.sessions, now);
    }
}

// The connection is already counted in connectionCount_.
void EventLoop::Admit(base::FileDescriptor socket, const sockaddr* peer, uint64_t sequence,
                      const SessionMaker& sessions, Clock::time_point now) {
    const int fd = socket.Get();
    if (!Control(EPOLL_CTL_ADD, fd, EPOLLIN)) {
        const int fault = errno;
        connectionCount_.fetch_sub(1, std::memory_order_relaxed);
        Log(LogPriority::kWarning,
            AddressText(peer) + " not served: cannot watch its socket: " + std::strerror(fault));
        return;
    }
    std::vector<ConnectionTable::Evicted> evicted;
    std::shared_ptr<ConnectionTable::Activity> activity =
        shared_.connections.Admit(sequence, number_, fd, PeerAddress(peer), evicted);
    for (const ConnectionTable::Evicted& one : evicted) {
        shared_.loops[one.loop]->Evict(one);
    }
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kSendBufferBytes, sizeof kSendBufferBytes);
    auto client = std::make_unique<Client>(
        std::move(socket), Connection(shared_.databases, sessions, AddressText(peer), now),
        sequence, std::move(activity));
    client->events = EPOLLIN;
    client->connection.SetWaker([mailbox = std::weak_ptr<LoopMailbox>(mailbox_), fd, sequence] {
        if (const auto open = mailbox.lock()) {
            open->SendResumption({fd, sequence});
        }
    });
    clients_.Put(fd, std::move(client));
    counters_.connectionsTaken.Add();
    idle_.Touch(fd, now);
    // Most clients send their request with their connect. Read and answered now, it ranks the
    // connection behind those that have asked nothing when the table next needs room; left for
    // the next turn, the connections accepted after it could have it closed unanswered.
    if (!Stopping()) {
        Serve(fd, EPOLLIN, now);
    }
}

void EventLoop::Serve(int socket, uint32_t events, Clock::time_point now) {
    Client* const found = FindClient(socket);
    if (found == nullptr) {
        return;  // closed earlier in this turn
    }
    Client& client = *found;
    if ((events & EPOLLERR) != 0) {
        End(socket, client.lingering ? client.connection.Reason() : EndReason::kClientReset);
        return;
    }
    // A hang-up is reported whether or not input is wanted; it is read only when it is, so
    // that the bytes held stay bounded.
    if ((events & (EPOLLIN | EPOLLHUP)) != 0 && MayRead(client)) {
        Receive(client, now);
    }
    if (FindClient(socket) != nullptr) {
        Settle(client, now);
    }
}

void EventLoop::ServeReady(Clock::time_point now) {
    std::vector<int> serving;
    serving.swap(ready_);
    for (const int socket : serving) {
        if (Stopping()) {
            return;
        }
        if (Client* const client = FindClient(socket)) {
            client->queued = false;
            Settle(*client, now);
        }
    }
}

void EventLoop::Receive(Client& client, Clock::time_point now) {
    const int socket = client.socket.Get();
    char bytes[kReceiveBytes];
    const ssize_t received = ::recv(socket, bytes, sizeof bytes, 0);
    if (received < 0) {
        const int fault = errno;
        if (!WouldBlock(fault)) {
            const EndReason reason =
                fault == ECONNRESET ? EndReason::kClientReset : EndReason::kReceiveFailed;
            End(socket, client.lingering ? client.connection.Reason() : reason);
        }
        return;
    }
    client.readWhileDraining = draining_;
    if (client.lingering) {
        client.drained += static_cast<uint64_t>(received);
        if (received == 0 || client.drained > kLingerBytes) {
            End(socket, client.connection.Reason());
        }
        return;
    }
    idle_.Touch(socket, now);
    if (received == 0) {
        client.connection.ReceivedEnd();
    } else {
        client.connection.Received(std::string_view(bytes, static_cast<size_t>(received)));
    }
}

void EventLoop::AnswerOne(Client& client, Clock::time_point now) {
    const Clock::time_point started = shared_.timeRequests ? Clock::now() : Clock::time_point();
    if (!client.connection.AnswerNext()) {
        return;
    }
    if (client.connection.WaitingForReply()) {
        client.askedAt = started;  // counted when its reply comes
    } else {
        CountAnswered(client, started);
    }
    client.activity->RequestCompleted(now);
}

void EventLoop::CountAnswered(const Client& client, Clock::time_point started) {
    const RequestOutcome outcome = client.connection.LastOutcome();
    counters_.CountRequest(outcome);
    if (shared_.timeRequests) {
        counters_.RecordLatency(ProtocolOf(outcome), Clock::now() - started);
    }
}

void EventLoop::Flush(Client& client, Clock::time_point now) {
    const int socket = client.socket.Get();
    for (std::string_view unsent; !(unsent = client.connection.Unsent()).empty();) {
        const ssize_t sent = ::send(socket, unsent.data(), unsent.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            const int fault = errno;
            if (!WouldBlock(fault)) {
                // A reset that arrives while replies are still going out fails the send.
                const bool reset = fault == ECONNRESET || fault == EPIPE;
                End(socket, reset ? EndReason::kClientReset : EndReason::kSendFailed);
            }
            return;
        }
        idle_.Touch(socket, now);
        client.connection.Sent(static_cast<size_t>(sent));
    }
}

// Brings the socket in line with what the connection wants next: answers one request, sends
// what it can, queues the connection for the next turn when requests are left, closes or
// lingers when the conversation is over, and asks epoll for the right events.
void EventLoop::Settle(Client& client, Clock::time_point now) {
    const int socket = client.socket.Get();
    if (!client.lingering) {
        AnswerOne(client, now);
        Flush(client, now);
        if (draining_) {
            EndOnceIdle(client, now);
        }
        if (FindClient(socket) == nullptr) {
            return;
        }
        // Requests left for the next turn, or held back by the output bound that the send just
        // eased.
        if (client.connection.CanAnswer() && !client.queued) {
            client.queued = true;
            ready_.push_back(socket);
        }
        if (client.connection.Done()) {
            if (client.connection.InputEnded()) {
                End(socket, client.connection.Reason());
                return;
            }
            // Closing with unread input would reset the connection and could lose the last
            // reply; so say that nothing more comes and wait for the client to finish.
            ::shutdown(socket, SHUT_WR);
            client.lingering = true;
            idle_.Remove(socket);
            linger_.Touch(socket, now);
        }
    }
    uint32_t wanted = 0;
    if (MayRead(client)) {
        wanted |= EPOLLIN;
    }
    if (!client.connection.Unsent().empty()) {
        wanted |= EPOLLOUT;
    }
    if (wanted != client.events) {
        if (!Control(EPOLL_CTL_MOD, socket, wanted)) {
            End(socket, EndReason::kNotWatched);
            return;
        }
        client.events = wanted;
    }
}

void EventLoop::End(int socket, EndReason reason) {
    Client* const found = FindClient(socket);
    if (found == nullptr) {
        return;
    }
    Client& client = *found;
    Log(PriorityOf(reason), client.connection.LogLine(reason, Clock::now()));
    counters_.connectionsEnded[static_cast<size_t>(reason)].Add();
    if (reason == EndReason::kCutByStop) {
        ++cut_;
    } else if (draining_) {
        ++drained_;
    }
    shared_.connections.Remove(client.sequence);
    if (client.queued) {
        std::erase(ready_, socket);
    }
    idle_.Remove(socket);
    linger_.Remove(socket);
    // Closing the socket also takes it out of epoll.
    clients_.Erase(socket);
    connectionCount_.fetch_sub(1, std::memory_order_relaxed);
}

void EventLoop::TakeMail(Clock::time_point now) {
    LoopMailbox::Mail mail = mailbox_->Take();
    EndEvicted(mail.evictions);
    Resume(mail.resumptions, now);
    std::ranges::move(mail.connections, std::back_inserter(handedOver_));
}

void EventLoop::Resume(const std::vector<LoopMailbox::Resumption>& resumptions,
                       Clock::time_point now) {
    for (const auto& [socket, sequence] : resumptions) {
        Client* const found = FindClient(socket);
        if (found == nullptr || found->sequence != sequence) {
            continue;  // the connection it was for has ended
        }
        if (found->connection.Resume()) {
            CountAnswered(*found, found->askedAt);
        }
        Settle(*found, now);
    }
}

void EventLoop::EndEvicted(const std::vector<LoopMailbox::Eviction>& evictions) {
    for (const auto& [socket, sequence] : evictions) {
        Client* const found = FindClient(socket);
        if (found == nullptr || found->sequence != sequence) {
            continue;  // it ended on its own meanwhile
        }
        Client& client = *found;
        // Told why, unless that would cut into a reply still going out; best effort, since a
        // socket with nothing unsent has room for this short text.
        if (!client.lingering && client.connection.Unsent().empty()) {
            [[maybe_unused]] const ssize_t sent = ::send(socket, kTooManyConnections.data(),
                                                         kTooManyConnections.size(), MSG_NOSIGNAL);
        }
        DiscardUnread(socket);
        End(socket, EndReason::kEvicted);
    }
}

// A connection that lingers has sent its last reply; any other is cut.
void EventLoop::EndAll() {
    for (const int socket : clients_.Sockets()) {
        const Client* const client = FindClient(socket);
        const EndReason reason =
            client->lingering ? client->connection.Reason() : EndReason::kCutByStop;
        DiscardUnread(socket);
        End(socket, reason);
    }
}

void EventLoop::StartDraining(Clock::time_point now) {
    draining_ = true;
    // The event stays readable; seen once is enough.
    Control(EPOLL_CTL_DEL, shared_.drainEvent, 0);
    // Connections whose handshake is done are taken in and served: left in the backlog they
    // would be reset when the listener closes.
    AcceptWaiting(now);
    // The other loops hold the same sockets: closing this one's copies would leave them
    // watched.
    WatchListeners(EPOLL_CTL_DEL);
    listeners_.clear();
    acceptPausedUntil_.reset();
    for (const int socket : clients_.Sockets()) {
        if (Client* const client = FindClient(socket)) {
            Settle(*client, now);
        }
    }
}

// Bytes the kernel holds for the connection count as received: a request among them is
// answered before the connection is closed.
void EventLoop::EndOnceIdle(Client& client, Clock::time_point now) {
    if (client.connection.RequestInProgress()) {
        return;
    }
    const int socket = client.socket.Get();
    if (MayRead(client)) {
        Receive(client, now);
        if (FindClient(socket) == nullptr || client.connection.RequestInProgress()) {
            return;
        }
    }
    client.connection.EndForStop();
}

// While draining, a connection is read once more at most: what it had sent by then is answered,
// but a client that keeps sending cannot hold the drain.
bool EventLoop::MayRead(const Client& client) const {
    return client.lingering ||
           (client.connection.WantsInput() && !(draining_ && client.readWhileDraining));
}

// True once the loop serves nothing and no other loop can hand it a connection any more.
bool EventLoop::DrainedAll() {
    if (connectionCount_.load(std::memory_order_relaxed) != 0) {
        return false;
    }
    LoopMailbox::Mail mail = mailbox_->Close();
    if (mail.connections.empty()) {
        return true;
    }
    // Handed over just before the drain began; served like the others.
    std::ranges::move(mail.connections, std::back_inserter(handedOver_));
    TakeInHandedOver(Clock::now());
    return connectionCount_.load(std::memory_order_relaxed) == 0;
}

void EventLoop::ExpireDeadlines(Clock::time_point now) {
    for (const int socket : idle_.TakeExpired(now)) {
        End(socket, EndReason::kIdleTimeout);
    }
    for (const int socket : linger_.TakeExpired(now)) {
        if (const Client* const client = FindClient(socket)) {
            End(socket, client->connection.Reason());
        }
    }
    if (acceptPausedUntil_ && *acceptPausedUntil_ <= now) {
        acceptPausedUntil_.reset();
        if (!WatchListeners(EPOLL_CTL_ADD)) {
            Log(LogPriority::kError,
                std::string("cannot resume accepting: ") + std::strerror(errno));
        }
    }
}

void EventLoop::PauseAccepting(Clock::time_point now) {
    acceptPausedUntil_ = now + kAcceptPause;
    // A watch with EPOLLEXCLUSIVE cannot be changed, only taken out and put back.
    if (!WatchListeners(EPOLL_CTL_DEL)) {
        Log(LogPriority::kError, std::string("cannot pause accepting: ") + std::strerror(errno));
    }
}

bool EventLoop::Control(int operation, int socket, uint32_t events) {
    epoll_event event{};
    event.events = events;
    event.data.fd = socket;
    return ::epoll_ctl(epoll_.Get(), operation, socket, &event) == 0;
}

}  // namespace websterd
