// ListenOn: resolve the address once, then bind every socket to it.

#include "server/loop/service_listener.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace websterd {
namespace {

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

enum class Sharing { kAlone, kShared };

// A socket bound to the address; with kShared also listening, in the SO_REUSEPORT group.
base::FileDescriptor BoundSocket(const sockaddr* address, socklen_t length, Sharing sharing,
                                 std::string& error) {
    base::FileDescriptor socket(
        ::socket(address->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    const int on = 1;
    const bool ready =
        socket.Valid() &&
        ::setsockopt(socket.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0 &&
        (sharing == Sharing::kAlone ||
         ::setsockopt(socket.Get(), SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) == 0) &&
        ::bind(socket.Get(), address, length) == 0 &&
        (sharing == Sharing::kAlone || ::listen(socket.Get(), kBacklog) == 0);
    if (!ready) {
        error = ListenError(address, errno);
        return base::FileDescriptor();
    }
    return socket;
}

}  // namespace

std::string PeerAddress(const sockaddr* address) {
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
    listeners.sockets.clear();
    // SO_REUSEPORT would let the listeners join those of another websterd already on the
    // port and share its connections; a socket bound alone first finds the port taken.
    if (port != 0 &&
        !BoundSocket(reinterpret_cast<sockaddr*>(&bound), length, Sharing::kAlone, error).Valid()) {
        return false;
    }
    for (unsigned i = 0; i < count; ++i) {
        base::FileDescriptor socket =
            BoundSocket(reinterpret_cast<sockaddr*>(&bound), length, Sharing::kShared, error);
        if (!socket.Valid()) {
            listeners.sockets.clear();
            return false;
        }
        if (i == 0) {
            // The port the system picked for port 0, which the other sockets then share.
            length = sizeof bound;
            ::getsockname(socket.Get(), reinterpret_cast<sockaddr*>(&bound), &length);
            listeners.addresses = {AddressText(reinterpret_cast<sockaddr*>(&bound))};
        }
        listeners.sockets.push_back(std::move(socket));
    }
    return true;
}

}  // namespace websterd
