#pragma once

// One connection attempt to a host and port: resolve the host (a dotted address or a name),
// take the port (or the service's when the port is 0, and the port assigned to the webster
// protocol when the system's service list has no such service), make a stream socket and
// connect it, returning once the attempt is over. It writes nothing: a failure comes back as the
// step that failed with its Windows Sockets code and the system error it left, for the caller to
// report (net/connection_reports.h).

#include <cstdint>
#include <optional>

#include "net/sockets_layer.h"

namespace lexidor {

enum class ConnectStep { kNone, kHostLookup, kServiceLookup, kSocket, kConnect };

struct ConnectOutcome {
    wsock::SOCKET socket = -1;  // the connected socket on success, else INVALID_SOCKET
    ConnectStep failedStep = ConnectStep::kNone;
    int socketError = 0;  // the layer's code for the failed step
    int systemError = 0;  // errno right after the failed step
};

// The port assigned to the webster protocol, for a port 0 whose service the system does not
// list (Debian's service list has no "webster").
constexpr uint16_t kWebsterPort = 765;

// The port of an attempt in network byte order: port itself; for 0, the port of service over
// tcp in the system's service list, or kWebsterPort when the list has no such service. nullopt
// when the service lookup failed for another reason (the layer's last error tells which).
std::optional<uint16_t> AttemptPort(wsock::SocketsLayer& sockets, uint16_t port,
                                    const char* service);

// Whether the attempt was given up because the program is ending: nothing more is to be tried.
bool ProgramEnding(const ConnectOutcome& outcome);

// A failed connect's socket is closed before this returns.
ConnectOutcome ConnectSocket(wsock::SocketsLayer& sockets, const char* host, uint16_t port,
                             const char* service);

}  // namespace lexidor
