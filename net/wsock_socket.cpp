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

#include "net/wsock_internal.h"

namespace wsock {
namespace {

static_assert(AF_INET == 2 && SOCK_STREAM == 1, "the system's values are the Windows Sockets ones");

// A connect that a signal interrupted goes on in the background; wait for its end.
int FinishInterruptedConnect(SOCKET s) {
    ::pollfd entry{s, POLLOUT, 0};
    int ready;
    while ((ready = ::poll(&entry, 1, -1)) < 0 && errno == EINTR) {
    }
    if (ready < 0) {
        return detail::FailFromErrno();
    }
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
        return detail::FailFromErrno();
    }
    if (error != 0) {
        errno = error;
        return detail::FailFromErrno();
    }
    return 0;
}

}  // namespace

SOCKET socket(int family, int type, int protocol) {
    if (!detail::RequireStartup()) {
        return INVALID_SOCKET;
    }
    const int s = ::socket(family, type | SOCK_CLOEXEC, protocol);
    if (s < 0) {
        return detail::FailFromErrno();
    }
    return s;
}

int connect(SOCKET s, const wsock::sockaddr* name, int nameLength) {
    if (!detail::RequireStartup()) {
        return SOCKET_ERROR;
    }
    if (name == nullptr || nameLength < static_cast<int>(sizeof(wsock::sockaddr_in))) {
        return detail::Fail(WSAEFAULT);
    }
    wsock::sockaddr_in record;
    std::memcpy(&record, name, sizeof record);
    if (record.sin_family != AF_INET) {
        return detail::Fail(WSAEAFNOSUPPORT);
    }
    ::sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = record.sin_port;
    target.sin_addr.s_addr = record.sin_addr.s_addr;
    if (::connect(s, reinterpret_cast<const ::sockaddr*>(&target), sizeof target) == 0) {
        return 0;
    }
    if (errno == EINTR) {
        return FinishInterruptedConnect(s);
    }
    return detail::FailFromErrno();
}

int send(SOCKET s, const char* buffer, int length, int flags) {
    if (!detail::RequireStartup()) {
        return SOCKET_ERROR;
    }
    if (length < 0) {
        return detail::Fail(WSAEINVAL);
    }
    ssize_t sent;
    while ((sent = ::send(s, buffer, static_cast<size_t>(length), flags | MSG_NOSIGNAL)) < 0 &&
           errno == EINTR) {
    }
    if (sent < 0) {
        return detail::FailFromErrno();
    }
    return static_cast<int>(sent);
}

int recv(SOCKET s, char* buffer, int length, int flags) {
    if (!detail::RequireStartup()) {
        return SOCKET_ERROR;
    }
    if (length < 0) {
        return detail::Fail(WSAEINVAL);
    }
    ssize_t received;
    while ((received = ::recv(s, buffer, static_cast<size_t>(length), flags)) < 0 &&
           errno == EINTR) {
    }
    const int error = errno;
    detail::RearmNotification(s);
    if (received < 0) {
        errno = error;
        return detail::FailFromErrno();
    }
    return static_cast<int>(received);
}

int closesocket(SOCKET s) {
    if (!detail::RequireStartup()) {
        return SOCKET_ERROR;
    }
    detail::ForgetNotification(s);
    // The descriptor is gone after close even when it reports an interruption; never retry.
    if (::close(s) != 0 && errno != EINTR) {
        return detail::FailFromErrno();
    }
    return 0;
}

}  // namespace wsock
