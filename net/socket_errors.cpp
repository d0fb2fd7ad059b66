// ReportSocketError and its table of error texts.

#include "net/socket_errors.h"

#include <algorithm>
#include <iterator>

#include "net/wsock.h"
#include "protocol/transcript.h"

namespace lexidor {
namespace {

// Turns a sockets error code into an English sentence and writes it to the transcript under the
// caller's message. ReportSocketError hands its code to SocketErrorText, which searches a constant
// table and falls back to a fixed text. The search relies on the table's order, which is checked
// at compile time. No state is kept: the code comes in as an argument, so a later sockets call
// cannot change what is reported.
struct SocketErrorEntry {
    int code;
    const char* text;
};

// Ascending by code, for the binary search.
constexpr SocketErrorEntry kSocketErrors[] = {
    {wsock::WSAEINTR, "The blocking call was cancelled"},
    {wsock::WSAEFAULT, "The namelen argument is incorrect"},
    {wsock::WSAEINVAL, "The socket is not already bound to an address"},
    {wsock::WSAEMFILE, "No more file descriptors are available"},
    {wsock::WSAEWOULDBLOCK, "The socket is marked as non-blocking - operation would block"},
    {wsock::WSAEINPROGRESS, "Blocking operation is in progress"},
    {wsock::WSAENOTSOCK, "The descriptor is not a socket"},
    {wsock::WSAEDESTADDRREQ, "A destination address is required"},
    {wsock::WSAEPROTOTYPE, "The specified protocol is the wrong type for this socket"},
    {wsock::WSAEPROTONOSUPPORT, "The specified protocol is not supported"},
    {wsock::WSAESOCKTNOSUPPORT,
     "The specified socket type is not supported in this address family"},
    {wsock::WSAEAFNOSUPPORT, "Specified address family not supported"},
    {wsock::WSAEADDRINUSE, "The specified address is already in use"},
    {wsock::WSAEADDRNOTAVAIL, "The specified address is not available to local machine"},
    {wsock::WSAENETDOWN, "Network subsystem has failed"},
    {wsock::WSAENETUNREACH, "The network cannot be reached from this host at this time"},
    {wsock::WSAECONNRESET, "The virtual circuit was reset by the remote side"},
    {wsock::WSAENOBUFS, "No buffer space is available.  The socket cannot be created"},
    {wsock::WSAEISCONN, "The socket is already connected"},
    {wsock::WSAETIMEDOUT, "Attempt to connect timed out"},
    {wsock::WSAECONNREFUSED, "The attempt to connect was refused"},
    {wsock::WSANOTINITIALISED, "A successful WSAStartup() was not called"},
};
// Adding or removing an entry means changing this count too.
static_assert(std::size(kSocketErrors) == 22);
static_assert(std::ranges::is_sorted(kSocketErrors, {}, &SocketErrorEntry::code));

}  // namespace

const char* SocketErrorText(int code) {
    // lower_bound gives the first entry whose code is not below the one sought, so a match must
    // still be confirmed: 10037 lands on 10038. For 11001 it gives the end, which must be ruled
    // out before found is read.
    const auto found = std::ranges::lower_bound(kSocketErrors, code, {}, &SocketErrorEntry::code);
    if (found != std::end(kSocketErrors) && found->code == code) {
        return found->text;
    }
    return "unknown error";
}

void ReportSocketError(Host& host, const char* message, int code) {
    // With an empty message the first line is just " (10061)", leading space included.
    PrintOutput(host, "\r\n%s (%d)\r\n%s\r\n", message, code, SocketErrorText(code));
}

}  // namespace lexidor
