// The listening sockets of websterd: one per event loop, all bound to the same address and
// port through SO_REUSEPORT, so that the kernel spreads new connections over the loops. With
// port 0 the first socket takes a free port and the others join it.
#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/file_descriptor.h"

namespace websterd {

struct Listeners {
    std::vector<base::FileDescriptor> sockets;
    // Each address listened on, "ADDRESS:PORT" ("[ADDRESS]:PORT" for IPv6); several sockets may
    // share one.
    std::vector<std::string> addresses;
};

// Binds and listens; on failure returns false and says why in error (a port in use, an
// address that is not this machine's, a port that needs privileges).
bool ListenOn(const std::string& address, uint16_t port, unsigned count, Listeners& listeners,
              std::string& error);

// "ADDRESS:PORT" of a socket address.
std::string AddressText(const sockaddr* address);
// The address alone, without the port: what the connections from one machine share.
std::string PeerAddress(const sockaddr* address);

}  // namespace websterd
