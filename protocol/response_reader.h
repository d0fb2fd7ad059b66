#pragma once

// The response reader: frames the server's byte stream into reply lines and end-of-response
// marks. It is a pure function of the bytes it has been given: receiving them from the socket
// is the connection manager's job (ReadServerData in net/), and what a line means is the
// interpreter's.
//
// A line ends at any byte whose low seven bits are 10 (LF, and 0x8A); the byte 0x80 alone is the
// end-of-response mark. Copied bytes lose their high bit, and the line's last byte before its
// line feed is replaced by "\n", so "MATCHS 0\r\n" arrives as "MATCHS 0\n". The unfinished line
// is held and joined with the next receive, on whichever connection it arrives.

#include <cstdint>

namespace lexidor {

// Receives each cut line (NUL-terminated, ending in "\n") and, as a null pointer, each
// end-of-response mark.
class ReplyLineHandler {
public:
    virtual ~ReplyLineHandler() = default;
    virtual void HandleServerLine(const char* line) = 0;
};

struct ResponseReader {
    static constexpr int kReceiveSize = 512;

    char receiveBuffer[kReceiveSize] = {};  // the bytes of one receive
    char pendingData[1024] = {};            // held bytes of the unfinished line, then a NUL
    uint16_t pendingLength = 0;
    char replyLine[512] = {};  // the line being handed to the interpreter

    // Joins the first count bytes of receiveBuffer (0 <= count <= kReceiveSize) to the held
    // bytes and hands every complete line and mark to handler, in order, within this call.
    void TakeReceived(int count, ReplyLineHandler& handler);
};

}  // namespace lexidor
