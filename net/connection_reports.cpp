// The connection manager's texts, as the user reads them.

#include "net/connection_reports.h"

#include <string>

#include "net/library_error_text.h"
#include "net/socket_errors.h"
#include "protocol/transcript.h"

namespace lexidor {

void ReportTrying(Host& host, const char* address, uint16_t port) {
    PrintOutput(host, "Trying webster server at address %s, port %u ...\r\n", address,
                static_cast<unsigned>(port));
}

// Only a failed step writes anything: kNone returns silently, so Attempt can call this after every
// connect, successful or not. socketError is the sockets layer's code, not an errno value.
void ReportConnectFailure(Host& host, const char* address, const ConnectOutcome& outcome) {
    switch (outcome.failedStep) {
        case ConnectStep::kHostLookup:
            ReportSocketError(host, ("Lexidor: " + std::string(address) + ": unknown host").c_str(),
                              outcome.socketError);
            return;
        case ConnectStep::kServiceLookup:
            ReportSocketError(host, "Lexidor: getservbyname failed", outcome.socketError);
            return;
        case ConnectStep::kSocket:
            ReportSocketError(host, "Lexidor: could not get socket", outcome.socketError);
            return;
        // Two reports here: the first names the host, the second gives the error with no lead-in
        // text of its own.
        case ConnectStep::kConnect:
            PrintOutput(host, "Lexidor: could not connect to host %s\r\n", address);
            ReportSocketError(host, "", outcome.socketError);
            return;
        case ConnectStep::kNone:
            return;
    }
}

// Follows ReportConnectFailure for entries tried in the pass, not for the entry selected in the
// list. It adds the errno side of the failure, which the socket code does not show.
void ReportPassFailure(Host& host, const char* address, int systemError) {
    PrintOutput(host, "Problem with server host %s\r\n", address);
    PrintOutput(host, "webster server error: %s\r\n", LibraryErrorText(systemError));
}

// Reached once the selected entry and the whole pass have failed. The caption is reset because it
// may still name the server of an earlier connection.
void ReportNoServerReached(Host& host) {
    host.SetStatusText("Error:");
    host.SetCaption("Lexidor");
    PrintOutput(host, "\r\n**********\r\n");
    PrintOutput(host, "Couldn't access a webster host.  Be sure to set at least one\r\n");
    PrintOutput(host, "Webster address and port in the options dialog.  I have opted to\r\n");
    PrintOutput(host, "use \"webster\" as the default service name for Lexidor\r\n");
    PrintOutput(host, "if this causes problems please let me know. vantre\r\n");
}

// Sets the caption from the entry reached: address "alpha" and port 103 give "Lexidor : alpha
// (103)".
void ReportConnected(Host& host, const char* address, uint16_t port) {
    PrintOutput(host, "Connected to host %s\r\n", address);
    host.SetStatusText("Lexidor Ver. 0.8");
    host.SetCaption(
        ("Lexidor : " + std::string(address) + " (" + std::to_string(port) + ")").c_str());
}

void ReportNoNotifications(Host& host, int socketError) {
    ReportSocketError(host, "Lexidor: could not ask for read notifications", socketError);
}

// Runs before the socket is closed, and for a close by the peer as well as for a failed receive,
// so an error line is written in both cases.
void ReportClosed(Host& host, int systemError) {
    host.SetStatusText("Webster Server Error:");
    PrintOutput(host, "Webster server error: %s\n", LibraryErrorText(systemError));
    PrintOutput(host, "Webster server connection closed.\n");
}

// Leaves the status line alone, since the connection may stay open after a failed send.
void ReportSendFailure(Host& host, int systemError) {
    PrintOutput(host, "Error sending to webster server: %s\n", LibraryErrorText(systemError));
}

// The code comes from the socket message, not from errno, so it is written as a number instead of
// through LibraryErrorText.
void ReportSelectError(Host& host, uint16_t error) {
    PrintOutput(host, "\r\nError: select error (%d)\r\n", static_cast<int>(error));
}

}  // namespace lexidor
