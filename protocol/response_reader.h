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
#include <optional>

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

class ResponseReader {
  public:
    static constexpr int kReceiveSize = 512;
    // The longest line, in bytes before its line feed, that is handed on whole.
    static constexpr int kLineLimit = 511;
    // Room for the held bytes of the unfinished line (at most kLineLimit between receives) plus
    // one whole receive plus the NUL.
    static constexpr int kPendingSize = kLineLimit + kReceiveSize + 1;

    // One receive into the reader's receive buffer: receive(buffer, size) fills at most size
    // bytes and returns their number, 0 for the peer's close or a negative number for a
    // failure. What it gave is joined to the held bytes, and every complete line and mark is
    // handed to handler, in order, within this call; a count above size is taken as size, so
    // that no byte beyond the buffer is ever read as data. The receive's result is returned.
    template <typename Receive>
    int ReceiveAndTake(Receive&& receive, ReplyLineHandler& handler) {
        const int count = receive(receiveBuffer_, kReceiveSize);
        if (count > 0) {
            TakeReceived(count, handler);
        }
        return count;
    }

    // The held bytes of the unfinished line, then a NUL.
    const char* pendingData() const { return pendingData_; }
    uint16_t pendingLength() const { return pendingLength_; }

    // What the reply in progress has brought so far: its bytes (the held ones included) and
    // the lines handed on.
    uint32_t replyBytes() const { return replyBytes_; }
    uint32_t replyLines() const { return replyLines_; }

  private:
    // Takes the first count bytes (count > 0) of the receive buffer as ReceiveAndTake says.
    void TakeReceived(int count, ReplyLineHandler& handler);
    // Appends the first count bytes of the receive, NULs left out, to the held bytes and
    // returns their new end.
    char* AppendReceived(int count);
    // Moves the unfinished line to the front of the held bytes, cut to kLineLimit bytes: the
    // bytes beyond would be dropped when its line feed comes anyway.
    void KeepUnfinishedLine(const char* lineStart, const char* end);
    // The bound that a line ending at the reply's byte bytesThrough would pass, if any.
    std::optional<ReplyBound> BoundPassedByLine(uint64_t bytesThrough, bool isWord) const;
    void StartNextReply();
    // Drops what is left of a reply that went too far: the rest of the receive and the held
    // bytes.
    void CutOffReply(ReplyBound bound, ReplyLineHandler& handler);

    char receiveBuffer_[kReceiveSize] = {};  // the bytes of one receive
    char pendingData_[kPendingSize] = {};
    uint16_t pendingLength_ = 0;
    char replyLine_[kLineLimit + 1] = {};  // the line being handed to the interpreter

    // Of the reply in progress: its bytes, its lines handed on and, of those, the candidate
    // words.
    uint32_t replyBytes_ = 0;
    uint32_t replyLines_ = 0;
    uint32_t replyWords_ = 0;
};

}  // namespace lexidor
