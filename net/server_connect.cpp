// ConnectSocket over the sockets layer's lookups, socket and connect.

#include "net/server_connect.h"

#include <cerrno>
#include <cstring>

#include "net/wsock.h"

namespace lexidor {
namespace {

// Takes the failure's codes before any other call can change them.
ConnectOutcome Failed(const wsock::SocketsLayer& sockets, ConnectStep step) {
    const int systemError = errno;
    return ConnectOutcome{wsock::INVALID_SOCKET, step, sockets.WSAGetLastError(), systemError};
}

}  // namespace

std::optional<uint16_t> AttemptPort(wsock::SocketsLayer& sockets, uint16_t port,
                                    const char* service) {
    if (port != 0) {
        return wsock::htons(port);
    }
    const wsock::servent* entry = sockets.getservbyname(service, "tcp");
    if (entry != nullptr) {
        return static_cast<uint16_t>(entry->s_port);  // already in network byte order
    }
    // WSANO_DATA means the service list was consulted and has no such service; any other code,
    // such as WSANOTINITIALISED, is a real failure and must not be hidden by the default port.
    if (sockets.WSAGetLastError() == wsock::WSANO_DATA) {
        return wsock::htons(kWebsterPort);
    }
    return std::nullopt;
}

// Both a host lookup and a connect cancelled while waiting end with WSAEINTR, so the failed step
// is not consulted.
bool ProgramEnding(const ConnectOutcome& outcome) {
    return outcome.socket == wsock::INVALID_SOCKET && outcome.socketError == wsock::WSAEINTR;
}

ConnectOutcome ConnectSocket(wsock::SocketsLayer& sockets, const char* host, uint16_t port,
                             const char* service) {
    wsock::sockaddr_in record;
    std::memset(&record, 0, sizeof record);
    record.sin_family = wsock::AF_INET;

    const uint32_t address = wsock::inet_addr(host);
    if (address != wsock::INADDR_NONE) {
        record.sin_addr.s_addr = address;
    } else {
        const wsock::hostent* entry = sockets.gethostbyname(host);
        if (entry == nullptr) {
            return Failed(sockets, ConnectStep::kHostLookup);
        }
        // Only the first address found is tried. It is copied, already in network byte order, out
        // of a record that the layer's next gethostbyname may replace.
        std::memcpy(&record.sin_addr.s_addr, entry->h_addr_list[0], sizeof record.sin_addr);
    }

    // The port is settled before the socket exists, so a failed service lookup leaves nothing to
    // close.
    const std::optional<uint16_t> networkPort = AttemptPort(sockets, port, service);
    if (!networkPort) {
        return Failed(sockets, ConnectStep::kServiceLookup);
    }
    record.sin_port = *networkPort;

    const wsock::SOCKET s = sockets.socket(wsock::AF_INET, wsock::SOCK_STREAM, 0);
    if (s < 0) {
        return Failed(sockets, ConnectStep::kSocket);
    }
    if (sockets.connect(s, reinterpret_cast<const wsock::sockaddr*>(&record), sizeof record) < 0) {
        // The codes are taken before closesocket, which may change errno or the layer's last
        // error.
        const ConnectOutcome outcome = Failed(sockets, ConnectStep::kConnect);
        sockets.closesocket(s);
        return outcome;
    }
    return ConnectOutcome{s};
}

}  // namespace lexidor
