#pragma once

// The response reader: frames the server's byte stream into reply lines and end-of-response
// marks. It is a pure function of the bytes it has been given: which socket they come from is
// the connection manager's business (ReadServerData in net/), and what a line means is the
// interpreter's.
//
// A line ends at any byte whose low seven bits are 10 (LF, and 0x8A); the byte 0x80 alone is the
// end-of-response mark. Copied bytes lose their high bit, and the line's last byte before its
// line feed is replaced by "\n", so "MATCHS 0\r\n" arrives as "MATCHS 0\n". The unfinished line
// is held and joined with the next receive, on whichever connection it arrives.
//
// Guards against a misbehaving server: NUL bytes are dropped as they arrive, and a line longer
// than kLineLimit bytes before its line feed is cut to its first kLineLimit bytes (the last of
// which becomes the "\n", as for any line); the rest of it, up to its line feed, is dropped.
// A reply that goes past one of ReplyBounds (protocol/reply_bounds.h) is cut off where it does:
// the lines before are handed on, then the handler hears that it was too long, and the rest of
// the receive and the held bytes are dropped, so that whatever arrives next starts afresh.

#include <cstdint>

#include "protocol/reply_bounds.h"

namespace lexidor {

// Receives each cut line (NUL-terminated, ending in "\n", or empty for a line feed with nothing
// before it) and, as a null pointer, each end-of-response mark.
class ReplyLineHandler {
  public:
    virtual ~ReplyLineHandler() = default;
    virtual void HandleServerLine(const char* line) = 0;

    // Whether the next line would be a candidate word for the word list; those count against
    // ReplyBounds::kMaxWords.
    virtual bool ExpectsCandidateWord() const = 0;
    // The reply in progress went past bound: nothing more of it is handed in.
    virtual void ReplyTooLong(ReplyBound bound) = 0;
};

struct ResponseReader {
    static constexpr int kReceiveSize = 512;
    // The longest line, in bytes before its line feed, that is handed on whole.
    static constexpr int kLineLimit = 511;

    char receiveBuffer[kReceiveSize] = {};  // the bytes of one receive
    // Held bytes of the unfinished line (at most kLineLimit between calls), then a NUL; room for
    // them plus one whole receive plus the NUL.
    char pendingData[kLineLimit + kReceiveSize + 1] = {};
    uint16_t pendingLength = 0;
    char replyLine[kLineLimit + 1] = {};  // the line being handed to the interpreter

    // What the reply in progress has brought so far: its bytes (the held ones included), the
    // lines handed on and, of those, the candidate words.
    uint32_t replyBytes = 0;
    uint32_t replyLines = 0;
    uint32_t replyWords = 0;

    // Joins the first count bytes of receiveBuffer to the held bytes and hands every complete
    // line and mark to handler, in order, within this call. A count outside 0..kReceiveSize is
    // taken as the nearer end, so that a failed receive's -1 can never be read as data.
    void TakeReceived(int count, ReplyLineHandler& handler);

    // One receive into receiveBuffer: receive(buffer, size) fills at most size bytes and
    // returns their number, 0 for the peer's close or a negative number for a failure. What
    // it gave is taken as TakeReceived takes it; the receive's result is returned.
    template <typename Receive>
    int ReceiveAndTake(Receive&& receive, ReplyLineHandler& handler) {
        const int count = receive(receiveBuffer, kReceiveSize);
        if (count > 0) {
            TakeReceived(count, handler);
        }
        return count;
    }
};

}  // namespace lexidor
