// websterd's listening socket: one, bound to the address and port asked for, and shared by
// every event loop, each through a duplicate of its own; the loop that accepts a connection
// hands it to the one that serves the fewest (service_event_loop.h).
#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/file_descriptor.h"

namespace websterd {

struct Listeners {
    std::vector<base::FileDescriptor> sockets;  // one for each loop
    // Each address listened on, "ADDRESS:PORT" ("[ADDRESS]:PORT" for IPv6); several sockets may
    // share one.
    std::vector<std::string> addresses;
};

// Binds and listens, and gives each of count loops the socket; on failure returns false and
// says why in error (a port in use, an address that is not this machine's, a port that needs
// privileges).
bool ListenOn(const std::string& address, uint16_t port, unsigned count, Listeners& listeners,
              std::string& error);

// "ADDRESS:PORT" of a socket address.
std::string AddressText(const sockaddr* address);
// The address alone, without the port: what the connections from one machine share.
std::string PeerAddress(const sockaddr* address);

}  // namespace websterd
