// DefineRequest, MatchRequest and ReplyScanner.

#include "bench/load_protocol.h"

#include <algorithm>

namespace load {

// Builds the request lines and counts the replies completed by each run of received bytes. A
// scanner carries its place in the stream from one Scan to the next, so each connection needs its
// own, fed in order.
std::string DefineRequest(Protocol protocol, std::string_view database, std::string_view word) {
    if (protocol == Protocol::kWebster) {
        return "DEFINE " + std::string(word) + "\r\n";
    }
    return "DEFINE " + std::string(database) + " \"" + std::string(word) + "\"\r\n";
}

std::string MatchRequest(std::string_view database, std::string_view strategy,
                         std::string_view word) {
    return "MATCH " + std::string(database) + ' ' + std::string(strategy) + " \"" +
           std::string(word) + "\"\r\n";
}

ReplyScanner::ReplyScanner(Protocol protocol)
    : protocol_(protocol), greeted_(protocol == Protocol::kWebster) {}

ReplyScanner::Counts ReplyScanner::Scan(std::string_view bytes) {
    Counts counts;
    if (protocol_ == Protocol::kWebster) {
        counts.replies = static_cast<int>(std::ranges::count(bytes, '\x80'));
        return counts;
    }
    for (const char byte : bytes) {
        if (byte != '\n') {
            // A line cut off by the end of a receive waits here: "25", then "0 ok\r\n", gives one
            // reply on the second call.
            line_ += byte;
            continue;
        }
        if (line_.ends_with('\r')) {
            line_.pop_back();
        }
        DictLine(line_, counts);
        line_.clear();
    }
    return counts;
}

void ReplyScanner::DictLine(std::string_view line, Counts& counts) {
    if (inText_) {
        // Text is skipped up to the lone dot, so a definition line starting with "250" is not
        // counted.
        inText_ = line != ".";
        return;
    }
    if (line.size() < 3) {
        return;
    }
    const std::string_view code = line.substr(0, 3);
    if (!greeted_) {
        greeted_ = code == "220";
        counts.failures += greeted_ ? 0 : 1;  // "420 server temporarily unavailable" and the like
        return;
    }
    if (code == "151") {
        inText_ = true;
    } else if (code[0] == '2' || code == "552") {
        // 150, 151, text, dot, 250 make one reply, counted at the 250; 552, no match, is an answer
        // too.
        ++counts.replies;
    } else if (code[0] == '4' || code[0] == '5') {
        // An error also ends the request; uncounted, it would leave the caller waiting.
        ++counts.replies;
        ++counts.failures;
    }
}

}  // namespace load
