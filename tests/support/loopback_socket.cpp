/*
 * Hands out blocking IPv4 TCP sockets on loopback, as plain descriptors that the caller must own
 * and close, and writes to them in full. Binding does not listen, so the caller decides whether
 * connects can succeed. A failed set-up call ends the process through Die, so callers get no error
 * value to check.
 */
#include "tests/support/loopback_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace lexidor::test_support {

namespace {

::sockaddr_in LoopbackAddress(uint16_t port) {
    ::sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

}  // namespace

void Die(const char* what) {
    std::perror(what);
    std::abort();
}

int BindLoopback(uint16_t& port) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        Die("loopback socket");
    }
    ::sockaddr_in address = LoopbackAddress(0);
    if (::bind(s, reinterpret_cast<::sockaddr*>(&address), sizeof address) != 0) {
        Die("loopback bind");
    }
    socklen_t length = sizeof address;
    // The bind asked for port 0, so the number the kernel chose is known only by asking the socket
    // for its name.
    if (::getsockname(s, reinterpret_cast<::sockaddr*>(&address), &length) != 0) {
        Die("loopback getsockname");
    }
    port = ntohs(address.sin_port);
    return s;
}

int ConnectLoopback(uint16_t port) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        Die("loopback socket");
    }
    const ::sockaddr_in address = LoopbackAddress(port);
    if (::connect(s, reinterpret_cast<const ::sockaddr*>(&address), sizeof address) != 0) {
        Die("loopback connect");
    }
    return s;
}

void SendAll(int client, const char* bytes, size_t count) {
    while (count > 0) {
        // Without MSG_NOSIGNAL, a send to a connection whose peer has gone raises SIGPIPE, which
        // by default kills the whole test process.
        const ssize_t sent = ::send(client, bytes, count, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;  // the client has gone; the test sees that on its own side
        }
        bytes += sent;
        count -= static_cast<size_t>(sent);
    }
}

}  // namespace lexidor::test_support
