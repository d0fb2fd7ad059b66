// ListenOn: the address resolved, one socket bound and listening, a duplicate for each loop.

#include "server/loop/service_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace websterd {
namespace {

// Turns an address and port into a single nonblocking TCP listening socket, then duplicates its
// descriptor until each event loop can own one. ListenOn runs the steps in order: resolve, bind,
// listen, read back the real port, and then fill in the caller's Listeners. A failure comes back
// as false with a sentence in error. AddressText and PeerAddress supply the readable form of a
// socket address for messages and results.
constexpr int kBacklog = 1024;

bool ResolveListenAddress(const std::string& address, uint16_t port, sockaddr_storage& resolved,
                          socklen_t& length, std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    const int fault = ::getaddrinfo(address.c_str(), service.c_str(), &hints, &found);
    if (fault != 0) {
        error = "cannot resolve listen address " + address + ": " + ::gai_strerror(fault);
        return false;
    }
    // Just the first result is used, so a name with several addresses is listened on at one of
    // them. It is copied out because the list is freed next.
    std::memcpy(&resolved, found->ai_addr, found->ai_addrlen);
    length = found->ai_addrlen;
    ::freeaddrinfo(found);
    return true;
}

std::string ListenError(const sockaddr* address, int fault) {
    std::string error = "cannot listen on " + AddressText(address) + ": " + std::strerror(fault);
    if (fault == EACCES) {
        error += " (ports below 1024 need privileges; choose another with --port)";
    }
    return error;
}

}  // namespace

std::string PeerAddress(const sockaddr* address) {
    // The question mark remains for a family that is neither IPv4 nor IPv6.
    char text[INET6_ADDRSTRLEN] = "?";
    if (address->sa_family == AF_INET6) {
        ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text,
                    sizeof text);
    } else if (address->sa_family == AF_INET) {
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text,
                    sizeof text);
    }
    return text;
}

std::string AddressText(const sockaddr* address) {
    uint16_t port = 0;
    if (address->sa_family == AF_INET6) {
        port = ntohs(reinterpret_cast<const sockaddr_in6*>(address)->sin6_port);
        // The brackets keep the port's colon apart from those of the address, as in "[::1]:765".
        return "[" + PeerAddress(address) + "]:" + std::to_string(port);
    }
    if (address->sa_family == AF_INET) {
        port = ntohs(reinterpret_cast<const sockaddr_in*>(address)->sin_port);
    }
    return PeerAddress(address) + ":" + std::to_string(port);
}

bool ListenOn(const std::string& address, uint16_t port, unsigned count, Listeners& listeners,
              std::string& error) {
    sockaddr_storage bound{};
    socklen_t length = 0;
    if (!ResolveListenAddress(address, port, bound, length, error)) {
        return false;
    }
    const auto* const at = reinterpret_cast<sockaddr*>(&bound);
    base::FileDescriptor socket(
        ::socket(at->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    const int on = 1;
    // The chain stops at the first call that fails, so errno still describes that call.
    // SO_REUSEADDR has to be set before bind to have an effect on it.
    if (!socket.Valid() ||
        ::setsockopt(socket.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::bind(socket.Get(), at, length) != 0 || ::listen(socket.Get(), kBacklog) != 0) {
        error = ListenError(at, errno);
        return false;
    }
    // The port the system picked for port 0.
    length = sizeof bound;
    ::getsockname(socket.Get(), reinterpret_cast<sockaddr*>(&bound), &length);
    // at points into bound, so this text carries the port getsockname wrote there.
    listeners.addresses = {AddressText(at)};
    listeners.sockets.clear();
    // Counting starts at 1 because the original socket takes the last place: a count of 4 makes
    // three duplicates. All refer to one open socket and share its queue of connections.
    for (unsigned i = 1; i < count; ++i) {
        base::FileDescriptor copy(::fcntl(socket.Get(), F_DUPFD_CLOEXEC, 0));
        if (!copy.Valid()) {
            error = std::string("cannot share the listening socket: ") + std::strerror(errno);
            listeners.sockets.clear();
            return false;
        }
        listeners.sockets.push_back(std::move(copy));
    }
    listeners.sockets.push_back(std::move(socket));
    return true;
}

}  // namespace websterd
