// Reads what a DICT server sends, as the gateway's side of the conversation: the bytes as they
// come, in pieces of any size, cut into whole replies. A reply is every status line up to and
// including the first that is not a preliminary one (1yz), with the text bodies that follow
// the status lines announcing them (110, 111, 112, 113, 114, 151, 152), their periods
// undoubled. Several replies may come in one piece (requests are pipelined).
//
// What a server can make the gateway hold is bounded: a reply of more bytes or lines than its
// limits, a line longer than its limit, or bytes that are no DICT reply end the reading with a
// failure that says why; after one the reader takes nothing more. It does not know which
// request a reply answers, nor what a text means.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace websterd {

struct DictReplyLimits {
    size_t maxBytes = 4u << 20;
    size_t maxLines = 100'000;
    size_t maxLineLength = 8192;  // without its line end
};

// One status line, and the text that followed it when it announced one.
struct DictStatus {
    int code = 0;
    std::string text;  // what follows the code and its blank
    bool hasBody = false;
    std::string body;  // its lines, each ended by LF
};

struct DictReply {
    std::vector<DictStatus> statuses;  // the last is the one that ends the reply
    int FinalCode() const { return statuses.empty() ? 0 : statuses.back().code; }
};

// Whether a status line of this code is followed by a text body.
bool DictCodeHasBody(int code);

class DictReplyReader {
  public:
    explicit DictReplyReader(DictReplyLimits limits = {}) : limits_(limits) {}

    // Takes bytes from the server. Replies completed by them can then be taken with TakeReply.
    void Received(std::string_view bytes);

    // Moves the oldest whole reply not yet taken into reply; false when there is none.
    bool TakeReply(DictReply& reply);

    // Whether bytes of a reply not yet whole have come.
    bool ReplyStarted() const { return replyBytes_ > 0 || !partialLine_.empty(); }

    bool Failed() const { return !failure_.empty(); }
    // Why the reading failed, in a few words ("reply over 4194304 bytes"); empty while it has not.
    const std::string& Failure() const { return failure_; }

  private:
    void TakeLine(std::string_view line);
    void TakeStatusLine(std::string_view line);
    void Fail(std::string why);

    DictReplyLimits limits_;
    std::string partialLine_;  // a line whose end has not come
    DictReply current_;
    bool inBody_ = false;
    size_t replyBytes_ = 0;
    size_t replyLines_ = 0;
    std::deque<DictReply> whole_;
    std::string failure_;
};

}  // namespace websterd
