#pragma once

// What the sockets layer's own sources share: recording the last error and the hooks between
// the socket calls and the read notifications. Not for use outside net/wsock_*.cpp.

#include "net/wsock.h"

namespace wsock::detail {

// Sets the last error from the current errno and returns SOCKET_ERROR.
int FailFromErrno();
// Sets the last error to code and returns SOCKET_ERROR.
int Fail(int code);

// True after a WSAStartup not yet matched by WSACleanup; otherwise sets WSANOTINITIALISED.
bool RequireStartup();

// A recv on s was made: its read notification may be posted again.
void RearmNotification(SOCKET s);
// s is about to be closed: no notification may reach it afterwards.
void ForgetNotification(SOCKET s);

}  // namespace wsock::detail
