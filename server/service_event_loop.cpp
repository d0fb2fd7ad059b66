// EventLoop: accepting, reading, writing and timing out the connections of one thread.

#include "server/service_event_loop.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "server/service_listener.h"
#include "server/service_log.h"

namespace websterd {
namespace {

constexpr size_t kReceiveBytes = 16 * 1024;
constexpr int kAcceptsPerWake = 64;
// After a close the client did not ask for: how long, and how much, it may still send
// before the socket is closed under it.
constexpr std::chrono::seconds kLingerTime{2};
constexpr uint64_t kLingerBytes = 1 << 20;
// When the process runs out of descriptors, accepting rests this long before trying again.
constexpr std::chrono::milliseconds kAcceptPause{100};
// Told to a client over the connection limit, in the form of a fatal server error.
constexpr std::string_view kTooManyConnections = "ERROR FATAL too many connections\r\n\x80";

bool WouldBlock(int fault) {
    return fault == EAGAIN || fault == EWOULDBLOCK || fault == EINTR;
}

// Takes what a client sent and nobody will read, so that closing the socket ends the
// connection in order rather than with a reset that could cut off replies still on their way.
void DiscardUnread(int socket) {
    char bytes[kReceiveBytes];
    while (::recv(socket, bytes, sizeof bytes, 0) > 0) {
    }
}

}  // namespace

std::unique_ptr<EventLoop> EventLoop::Create(ServiceShared& shared, ScopedFd listener,
                                             std::string& error) {
    ScopedFd epoll(::epoll_create1(EPOLL_CLOEXEC));
    if (!epoll.Valid()) {
        error = std::string("cannot create an event loop: ") + std::strerror(errno);
        return nullptr;
    }
    for (const int watched : {listener.Get(), shared.stopEvent}) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = watched;
        if (::epoll_ctl(epoll.Get(), EPOLL_CTL_ADD, watched, &event) != 0) {
            error = std::string("cannot create an event loop: ") + std::strerror(errno);
            return nullptr;
        }
    }
    return std::unique_ptr<EventLoop>(new EventLoop(shared, std::move(listener), std::move(epoll)));
}

EventLoop::EventLoop(ServiceShared& shared, ScopedFd listener, ScopedFd epoll)
    : shared_(shared),
      listener_(std::move(listener)),
      epoll_(std::move(epoll)),
      idle_(shared.idleTimeout),
      linger_(kLingerTime) {}

EventLoop::~EventLoop() = default;

void EventLoop::Run() {
    std::array<epoll_event, 256> events;
    for (;;) {
        const int ready =
            ::epoll_wait(epoll_.Get(), events.data(), events.size(), NextTimeoutMs(Clock::now()));
        const Clock::time_point now = Clock::now();
        for (int i = 0; i < ready; ++i) {
            const int socket = events[i].data.fd;
            if (socket == shared_.stopEvent) {
                // The event stays readable, so every loop sees it.
                while (!clients_.empty()) {
                    const int client = clients_.begin()->first;
                    DiscardUnread(client);
                    End(client, EndReason::kServerStopping, now);
                }
                return;
            }
            if (socket == listener_.Get()) {
                AcceptWaiting(now);
            } else {
                Serve(socket, events[i].events, now);
            }
        }
        ExpireDeadlines(now);
    }
}

int EventLoop::NextTimeoutMs(Clock::time_point now) const {
    std::optional<Clock::time_point> next = idle_.Earliest();
    for (const std::optional<Clock::time_point>& other : {linger_.Earliest(), acceptPausedUntil_}) {
        if (other && (!next || *other < *next)) {
            next = other;
        }
    }
    if (!next) {
        return -1;
    }
    // Rounded up, so that the loop does not wake just before the deadline and spin.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - now);
    return static_cast<int>(std::clamp<int64_t>(wait.count(), 0, 60'000));
}

void EventLoop::AcceptWaiting(Clock::time_point now) {
    for (int i = 0; i < kAcceptsPerWake; ++i) {
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        ScopedFd socket(::accept4(listener_.Get(), reinterpret_cast<sockaddr*>(&peer), &length,
                                  SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (socket.Valid()) {
            Admit(std::move(socket), reinterpret_cast<sockaddr*>(&peer), now);
            continue;
        }
        const int fault = errno;
        if (fault == EMFILE || fault == ENFILE || fault == ENOBUFS || fault == ENOMEM) {
            Log(LogPriority::kWarning,
                std::string("accept: ") + std::strerror(fault) + "; accepting rests a moment");
            PauseAccepting(now);
            return;
        }
        if (WouldBlock(fault)) {
            return;
        }
        // Anything else (a connection reset while it waited) concerns that connection only.
    }
}

void EventLoop::Admit(ScopedFd socket, const sockaddr* peer, Clock::time_point now) {
    const std::string peerName = AddressText(peer);
    if (shared_.openConnections.fetch_add(1) >= shared_.maxConnections) {
        shared_.openConnections.fetch_sub(1);
        // Best effort: a new socket's send buffer is empty, so this short reply fits at once.
        [[maybe_unused]] const ssize_t sent = ::send(socket.Get(), kTooManyConnections.data(),
                                                     kTooManyConnections.size(), MSG_NOSIGNAL);
        Log(LogPriority::kWarning, peerName + " refused (too many connections)");
        return;
    }
    const int on = 1;
    ::setsockopt(socket.Get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    const int fd = socket.Get();
    auto client =
        std::make_unique<Client>(std::move(socket), Connection(shared_.databases, peerName, now));
    client->events = EPOLLIN;
    clients_.emplace(fd, std::move(client));
    idle_.Touch(fd, now);
    Control(EPOLL_CTL_ADD, fd, EPOLLIN);
}

void EventLoop::Serve(int socket, uint32_t events, Clock::time_point now) {
    const auto found = clients_.find(socket);
    if (found == clients_.end()) {
        return;  // closed earlier in this turn
    }
    Client& client = *found->second;
    if ((events & EPOLLERR) != 0) {
        End(socket, client.lingering ? client.connection.Reason() : EndReason::kClientReset, now);
        return;
    }
    if ((events & (EPOLLIN | EPOLLHUP)) != 0) {
        Receive(client, now);
    }
    if (clients_.contains(socket)) {
        Settle(client, now);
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
            End(socket, client.lingering ? client.connection.Reason() : reason, now);
        }
        return;
    }
    if (client.lingering) {
        client.drained += static_cast<uint64_t>(received);
        if (received == 0 || client.drained > kLingerBytes) {
            End(socket, client.connection.Reason(), now);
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

void EventLoop::Flush(Client& client, Clock::time_point now) {
    const int socket = client.socket.Get();
    for (std::string_view unsent; !(unsent = client.connection.Unsent()).empty();) {
        const ssize_t sent = ::send(socket, unsent.data(), unsent.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            const int fault = errno;
            if (!WouldBlock(fault)) {
                // A reset that arrives while replies are still going out fails the send.
                const bool reset = fault == ECONNRESET || fault == EPIPE;
                End(socket, reset ? EndReason::kClientReset : EndReason::kSendFailed, now);
            }
            return;
        }
        idle_.Touch(socket, now);
        // Taking replies away may let requests held back by the output bound be answered.
        client.connection.Sent(static_cast<size_t>(sent));
    }
}

// Brings the socket in line with what the connection wants next: sends what it can, closes
// or lingers when the conversation is over, and asks epoll for the right events.
void EventLoop::Settle(Client& client, Clock::time_point now) {
    const int socket = client.socket.Get();
    if (!client.lingering) {
        Flush(client, now);
        if (!clients_.contains(socket)) {
            return;
        }
        if (client.connection.Done()) {
            if (client.connection.InputEnded()) {
                End(socket, client.connection.Reason(), now);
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
    if (client.lingering || client.connection.WantsInput()) {
        wanted |= EPOLLIN;
    }
    if (!client.connection.Unsent().empty()) {
        wanted |= EPOLLOUT;
    }
    if (wanted != client.events) {
        Control(EPOLL_CTL_MOD, socket, wanted);
        client.events = wanted;
    }
}

void EventLoop::End(int socket, EndReason reason, Clock::time_point now) {
    const auto found = clients_.find(socket);
    if (found == clients_.end()) {
        return;
    }
    Log(found->second->connection.LogLine(reason, now));
    idle_.Remove(socket);
    linger_.Remove(socket);
    // Closing the socket also takes it out of epoll.
    clients_.erase(found);
    shared_.openConnections.fetch_sub(1);
}

void EventLoop::ExpireDeadlines(Clock::time_point now) {
    for (const int socket : idle_.TakeExpired(now)) {
        End(socket, EndReason::kIdleTimeout, now);
    }
    for (const int socket : linger_.TakeExpired(now)) {
        const auto found = clients_.find(socket);
        if (found != clients_.end()) {
            End(socket, found->second->connection.Reason(), now);
        }
    }
    if (acceptPausedUntil_ && *acceptPausedUntil_ <= now) {
        acceptPausedUntil_.reset();
        Control(EPOLL_CTL_MOD, listener_.Get(), EPOLLIN);
    }
}

void EventLoop::PauseAccepting(Clock::time_point now) {
    acceptPausedUntil_ = now + kAcceptPause;
    Control(EPOLL_CTL_MOD, listener_.Get(), 0);
}

void EventLoop::Control(int operation, int socket, uint32_t events) {
    epoll_event event{};
    event.events = events;
    event.data.fd = socket;
    ::epoll_ctl(epoll_.Get(), operation, socket, &event);
}

}  // namespace websterd
