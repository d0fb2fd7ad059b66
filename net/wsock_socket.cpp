// The socket calls over BSD sockets: errors become Windows Sockets codes, connect blocks until
// the attempt is over even when a signal interrupts it, and send never raises SIGPIPE.

#include "net/wsock.h"
// System headers after the layer's own: they define some of its names as macros.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace wsock {
namespace {

static_assert(AF_INET == 2 && SOCK_STREAM == 1, "the system's values are the Windows Sockets ones");

// A connect that a signal interrupted goes on in the background; waits for its end and gives
// 0 or the system error it failed with.
int FinishInterruptedConnect(SOCKET s) {
    ::pollfd entry{s, POLLOUT, 0};
    int ready;
    while ((ready = ::poll(&entry, 1, -1)) < 0 && errno == EINTR) {
    }
    if (ready < 0) {
        return errno;
    }
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
        return errno;
    }
    return error;
}

}  // namespace

SOCKET SocketsLayer::socket(int family, int type, int protocol) {
    if (!RequireStartup()) {
        return INVALID_SOCKET;
    }
    const int s = ::socket(family, type | SOCK_CLOEXEC, protocol);
    if (s < 0) {
        return FailFromErrno();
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
    ::sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = record.sin_port;
    target.sin_addr.s_addr = record.sin_addr.s_addr;
    if (::connect(s, reinterpret_cast<const ::sockaddr*>(&target), sizeof target) == 0) {
        return 0;
    }
    if (errno == EINTR) {
        const int error = FinishInterruptedConnect(s);
        if (error == 0) {
            return 0;
        }
        errno = error;  // the caller reads errno of a failed connect, as after any system call
    }
    return FailFromErrno();
}

int SocketsLayer::send(SOCKET s, const char* buffer, int length, int flags) {
    if (!RequireStartup()) {
        return SOCKET_ERROR;
    }
    if (length < 0) {
        return Fail(WSAEINVAL);
    }
    ssize_t sent;
    while ((sent = ::send(s, buffer, static_cast<size_t>(length), flags | MSG_NOSIGNAL)) < 0 &&
           errno == EINTR) {
    }
    if (sent < 0) {
        return FailFromErrno();
    }
    return static_cast<int>(sent);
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
