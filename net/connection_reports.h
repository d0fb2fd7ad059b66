#pragma once

// What the connection manager tells the user: every text it writes into the transcript, the
// status line and the caption, one function per moment. It decides nothing and touches no
// socket; the codes and system errors it writes are handed to it.

#include <cstdint>

#include "net/server_connect.h"
#include "protocol/host.h"

namespace lexidor {

void ReportTrying(Host& host, const char* address, uint16_t port);
// The report of a failed attempt, for the step that failed (ConnectToHost's own texts).
void ReportConnectFailure(Host& host, const char* address, const ConnectOutcome& outcome);
// What the pass over every entry adds after one of its attempts failed.
void ReportPassFailure(Host& host, const char* address, int systemError);
void ReportNoServerReached(Host& host);
void ReportConnected(Host& host, const char* address, uint16_t port);
// The read notifications could not be asked for, so the attempt's connection is given up.
void ReportNoNotifications(Host& host, int socketError);
void ReportClosed(Host& host, int systemError);
void ReportSendFailure(Host& host, int systemError);
void ReportSelectError(Host& host, uint16_t error);

}  // namespace lexidor
