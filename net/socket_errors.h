#pragma once

// Socket error reporting: the one place where a Windows Sockets error code becomes words. The
// connection attempt takes the code of a failed sockets call at once and hands it here.
//
// It knows the 22 codes of its table; every other code reads "unknown error".

#include "protocol/host.h"

namespace lexidor {

// The English text for a Windows Sockets error code, or "unknown error".
const char* SocketErrorText(int code);

// Writes "\r\n<message> (<code>)\r\n<text>\r\n" to the transcript. message may be empty; it
// is written as it stands.
void ReportSocketError(Host& host, const char* message, int code);

}  // namespace lexidor
