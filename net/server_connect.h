#pragma once

// One connection attempt to a host and port: resolve the host (a dotted address or a name),
// take the port (or the service's when the port is 0), make a stream socket and connect it,
// blocking until the attempt is over. It writes nothing: a failure comes back as the step
// that failed with its Windows Sockets code and the system error it left, for the caller to
// report (net/connection_reports.h).

#include <cstdint>

#include "net/sockets_layer.h"

namespace lexidor {

enum class ConnectStep { kNone, kHostLookup, kServiceLookup, kSocket, kConnect };

struct ConnectOutcome {
    wsock::SOCKET socket = -1;  // the connected socket on success, else INVALID_SOCKET
    ConnectStep failedStep = ConnectStep::kNone;
    int socketError = 0;  // the layer's code for the failed step
    int systemError = 0;  // errno right after the failed step
};

// A failed connect's socket is closed before this returns.
ConnectOutcome ConnectSocket(wsock::SocketsLayer& sockets, const char* host, uint16_t port,
                             const char* service);

}  // namespace lexidor
