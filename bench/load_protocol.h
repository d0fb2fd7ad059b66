// The two protocols the load driver speaks, as far as it needs them: how to ask for a word's
// definition (or, in DICT, its matches), and where a reply ends. webster replies end with the byte
// 0x80; DICT (RFC 2229) greets with a "220" line, and a DEFINE or MATCH reply ends with its final
// status line ("250 ok", "552 no match", or any other 4xx or 5xx), after text blocks that each end
// with a line ".". Nothing here touches a socket.
#pragma once

#include <string>
#include <string_view>

namespace load {

enum class Protocol { kWebster, kDict };

std::string DefineRequest(Protocol protocol, std::string_view database, std::string_view word);

// A DICT MATCH of word by strategy; its reply ends as a DEFINE's does.
std::string MatchRequest(std::string_view database, std::string_view strategy,
                         std::string_view word);

// Follows one connection's incoming bytes and counts the replies completed.
class ReplyScanner {
  public:
    explicit ReplyScanner(Protocol protocol);

    // True once the server's greeting has come (at once for webster, which has none).
    bool Greeted() const { return greeted_; }

    struct Counts {
        int replies = 0;  // complete replies in these bytes
        // DICT: refused greetings, and replies with a 4xx or 5xx status other than 552
        int failures = 0;
    };
    Counts Scan(std::string_view bytes);

  private:
    void DictLine(std::string_view line, Counts& counts);

    Protocol protocol_;
    bool greeted_;
    bool inText_ = false;
    std::string line_;  // DICT: the line being read
};

}  // namespace load
