// The socket calls over BSD sockets: errors become Windows Sockets codes, connect and send wait
// through the watcher for at most the layer's wait limit, send sends all or fails, and no call
// raises SIGPIPE.

#include "net/wsock.h"
// System headers after the layer's own: they define some of its names as macros.
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace wsock {
namespace {

using Clock = std::chrono::steady_clock;

void SetNonBlocking(SOCKET s, bool nonBlocking) {
    const int flags = ::fcntl(s, F_GETFL);
    ::fcntl(s, F_SETFL, nonBlocking ? flags | O_NONBLOCK : flags & ~O_NONBLOCK);
}

bool IsNonBlocking(SOCKET s) {
    return (::fcntl(s, F_GETFL) & O_NONBLOCK) != 0;
}

// The error a connect that went on in the background ended with, 0 for none.
int ConnectError(SOCKET s) {
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
        return errno;
    }
    return error;
}

// Without a watcher the wait blocks the thread, up to the same limit.
WaitResult PollFor(SOCKET s, Readiness readiness, std::chrono::milliseconds limit) {
    ::pollfd entry{s, static_cast<short>(readiness == Readiness::kReadable ? POLLIN : POLLOUT), 0};
    int ready;
    while ((ready = ::poll(&entry, 1, static_cast<int>(limit.count()))) < 0 && errno == EINTR) {
    }
    return ready == 0 ? WaitResult::kTimedOut : WaitResult::kReady;
}

}  // namespace

bool SocketsLayer::WaitUntilReady(SOCKET s, Readiness readiness, Clock::time_point deadline,
                                  int timedOutError) {
    const auto left =
        std::max(std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()),
                 std::chrono::milliseconds(0));
    const WaitResult result =
        watcher_ != nullptr ? watcher_->WaitFor(s, readiness, left) : PollFor(s, readiness, left);
    switch (result) {
        case WaitResult::kReady:
            return true;
        case WaitResult::kTimedOut:
            errno = ETIMEDOUT;
            Fail(timedOutError);
            return false;
        case WaitResult::kCancelled:
            errno = EINTR;
            Fail(WSAEINTR);
            return false;
    }
    return false;
}

bool SocketsLayer::AnswerBeforeBlocking() {
    if (watcher_ != nullptr && watcher_->AnswerMeanwhile() == WaitResult::kCancelled) {
        errno = EINTR;
        Fail(WSAEINTR);
        return false;
    }
    return true;
}

SOCKET SocketsLayer::socket(int family, int type, int protocol) {
    if (!RequireStartup()) {
        return INVALID_SOCKET;
    }
    const int s = ::socket(family, type | SOCK_CLOEXEC, protocol);
    if (s < 0) {
        return FailFromErrno();
    }
    if (type == SOCK_STREAM) {
        // Every request is one line, sent whole. With Nagle's algorithm a DEFINE would wait
        // behind the INDEX sent just before it until the server acknowledges that, and a
        // server that answers INDEX with nothing acknowledges late (some 40 ms).
        const int on = 1;
        setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    return s;
}

int SocketsLayer::connect(SOCKET s, const wsock::sockaddr* name, int nameLength) {
    if (!RequireStartup()) {
        return SOCKET_ERROR;
    }
    if (name == nullptr || nameLength < static_cast<int>(sizeof(wsock::sockaddr_in))) {
        return Fail(WSAEFAULT);
    }
    wsock::sockaddr_in record;
    std::memcpy(&record, name, sizeof record);
    if (record.sin_family != AF_INET) {
        return Fail(WSAEAFNOSUPPORT);
    }
    if (!AnswerBeforeBlocking()) {
        return SOCKET_ERROR;
    }
    ::sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = record.sin_port;
    target.sin_addr.s_addr = record.sin_addr.s_addr;
    // The attempt goes on in the background while the watcher waits for its end, so that a
    // host that never answers holds the program for the wait limit at most.
    const bool wasNonBlocking = IsNonBlocking(s);
    SetNonBlocking(s, true);
    int error = 0;
    if (::connect(s, reinterpret_cast<const ::sockaddr*>(&target), sizeof target) != 0) {
        error = errno;
    }
    if (error == EINPROGRESS || error == EINTR) {
        if (!WaitUntilReady(s, Readiness::kWritable, Clock::now() + waitLimit_, WSAETIMEDOUT)) {
            return SOCKET_ERROR;  // the socket is the caller's to close, as after any failure
        }
        error = ConnectError(s);
    }
    SetNonBlocking(s, wasNonBlocking);
    if (error != 0) {
        errno = error;  // the caller reads errno of a failed connect, as after any system call
        return FailFromErrno();
    }
    return 0;
}

int SocketsLayer::send(SOCKET s, const char* buffer, int length, int flags,
                       int* sentBeforeFailure) {
    int sent = 0;
    if (sentBeforeFailure != nullptr) {
        *sentBeforeFailure = 0;
    }
    if (!RequireStartup()) {
        return SOCKET_ERROR;
    }
    if (length < 0) {
        return Fail(WSAEINVAL);
    }
    // A socket that takes part of the bytes gets the rest as it makes room; the rest of a
    // request never goes out behind the next one.
    const Clock::time_point deadline = Clock::now() + waitLimit_;
    while (sent < length) {
        const ssize_t count = ::send(s, buffer + sent, static_cast<size_t>(length - sent),
                                     flags | MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count >= 0) {
            sent += static_cast<int>(count);
            continue;
        }
        if (errno == EINTR) {
            continue;
        }
        const bool full = errno == EAGAIN || errno == EWOULDBLOCK;
        if (sentBeforeFailure != nullptr) {
            *sentBeforeFailure = sent;
        }
        if (!full) {
            return FailFromErrno();
        }
        if (!WaitUntilReady(s, Readiness::kWritable, deadline, WSAETIMEDOUT)) {
            return SOCKET_ERROR;
        }
    }
    return length;
}

int SocketsLayer::recv(SOCKET s, char* buffer, int length, int flags) {
    if (!RequireStartup()) {
        return SOCKET_ERROR;
    }
    if (length < 0) {
        return Fail(WSAEINVAL);
    }
    ssize_t received;
    while ((received = ::recv(s, buffer, static_cast<size_t>(length), flags)) < 0 &&
           errno == EINTR) {
    }
    const int error = errno;
    RearmNotification(s);
    if (received < 0) {
        errno = error;
        return FailFromErrno();
    }
    return static_cast<int>(received);
}

int SocketsLayer::closesocket(SOCKET s) {
    if (!RequireStartup()) {
        return SOCKET_ERROR;
    }
    ForgetNotification(s);
    // The descriptor is gone after close even when it reports an interruption; never retry.
    if (::close(s) != 0 && errno != EINTR) {
        return FailFromErrno();
    }
    return 0;
}

}  // namespace wsock
