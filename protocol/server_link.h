#pragma once

// What the protocol code needs of the one server connection: the interpreter closes it on a
// fatal server error, and the requests hand their lines to it. The connection manager in net/
// implements it; tests implement it with a recorder.

namespace lexidor {

class ServerLink {
  public:
    virtual ~ServerLink() = default;

    // Reports the close in the status line and the transcript and closes the connection, if
    // there is one.
    virtual void CloseServer() = 0;

    // Sends one complete request line (its CR LF included), opening a connection first when
    // there is none. Returns 1 when the text went to the connection, 0 otherwise; failures are
    // reported by the link itself.
    virtual int SendRequest(const char* text) = 0;
};

}  // namespace lexidor
