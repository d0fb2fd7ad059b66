#pragma once

// The socket chores that the scripted servers of the tests share: a listening address on
// loopback, a connection to one, a send that sends everything, and stopping the test run when
// the machine refuses what a fixture needs.

#include <cstddef>
#include <cstdint>

namespace lexidor::test_support {

[[noreturn]] void Die(const char* what);

// A TCP socket bound to 127.0.0.1 at a port of the system's choice; the port is put in port.
int BindLoopback(uint16_t& port);

// A socket connected to 127.0.0.1 at port, blocking.
int ConnectLoopback(uint16_t port);

// Sends all count bytes unless the peer has gone.
void SendAll(int client, const char* bytes, size_t count);

}  // namespace lexidor::test_support
