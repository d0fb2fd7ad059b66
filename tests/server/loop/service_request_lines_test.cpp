// Request lines out of received bytes: line ends, joining, pipelining and the length bound,
// each case fed whole and one byte per receive.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/loop/connection_request_lines.h"

namespace websterd {
namespace {

// The longest line of both protocols.
constexpr size_t kMaxLineLength = 1024;

// Feeds bytes to RequestLines in one piece or one at a time and gathers what comes out: the
// finished lines in order, and whether the length bound was passed. Cut calls Append, then
// TakeLine until no line is left, as a receive loop would. Both ways of feeding are held to the
// same expected outcome, so the result may not depend on how the bytes arrived.
struct Outcome {
    std::vector<std::string> lines;
    bool tooLong = false;
};

enum class Feed { kWhole, kByteByByte };

Outcome Cut(const std::string& bytes, Feed feed) {
    RequestLines requests(kMaxLineLength);
    Outcome outcome;
    // For empty bytes the whole step is 0, but the loop below then does not run.
    const size_t step = feed == Feed::kWhole ? bytes.size() : 1;
    for (size_t at = 0; at < bytes.size() && !outcome.tooLong; at += step) {
        requests.Append(std::string_view(bytes).substr(at, step));
        // One Append can complete several lines, so TakeLine is called until it gives something
        // other than a line.
        for (std::string_view line;;) {
            const RequestLines::Next next = requests.TakeLine(line);
            if (next == RequestLines::Next::kLine) {
                // Copied, so the outcome keeps the text however long the view stays valid.
                outcome.lines.emplace_back(line);
                continue;
            }
            // kTooLong ends the feeding; kIncomplete goes back for more bytes.
            outcome.tooLong = next == RequestLines::Next::kTooLong;
            break;
        }
    }
    return outcome;
}

struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
    bool tooLong;
};

const std::string kLongest(kMaxLineLength, 'w');

// The bound counts the line without its end. 1024 letters and a CR may wait, as an LF could still
// make that CR part of the end; with a second CR at least one belongs to the line, which makes
// 1025 bytes and is too long.
std::vector<Case> Cases() {
    return {
        // Line ends
        {"cr lf", "DEFINE word\r\n", {"DEFINE word"}, false},
        {"bare lf", "DEFINE word\n", {"DEFINE word"}, false},
        {"empty line", "\r\n\n", {"", ""}, false},
        {"only the last cr goes", "A\r\r\n", {"A\r"}, false},
        {"cr inside stays", "A\rB\n", {"A\rB"}, false},
        {"inner blanks kept", "DEFINE  ice cream \r\n", {"DEFINE  ice cream "}, false},
        // Partial and pipelined
        {"unfinished line waits", "DEFINE wo", {}, false},
        {"cr without lf waits", "DEFINE word\r", {}, false},
        {"three in one piece",
         "INDEX dictionary\r\nDEFINE a\nCOMPLETE b\r\nENDINGS",
         {"INDEX dictionary", "DEFINE a", "COMPLETE b"},
         false},
        {"high bytes pass", "DEFINE caf\xc3\xa9\r\n", {"DEFINE caf\xc3\xa9"}, false},
        // The length bound
        {"longest line", kLongest + "\r\n", {kLongest}, false},
        {"longest line bare lf", kLongest + "\n", {kLongest}, false},
        {"longest line waiting for its lf", kLongest + "\r", {}, false},
        {"one byte over", kLongest + "w\r\n", {}, true},
        {"one byte over, unfinished", kLongest + "w", {}, true},
        {"over after good lines", "DEFINE a\n" + kLongest + "ww", {"DEFINE a"}, true},
        {"two crs at the end count", kLongest + "\r\r", {}, true},
    };
}

TEST(RequestLinesTest, CutsLinesWholeAndBytePerReceive) {
    for (const Case& c : Cases()) {
        for (const Feed feed : {Feed::kWhole, Feed::kByteByByte}) {
            SCOPED_TRACE(std::string(c.name) + (feed == Feed::kWhole ? ", whole" : ", by bytes"));
            const Outcome outcome = Cut(c.bytes, feed);
            EXPECT_EQ(outcome.lines, c.lines);
            EXPECT_EQ(outcome.tooLong, c.tooLong);
        }
    }
}

// The first Append leaves DEF behind once its line is taken, which counts as held; "INE b" and a
// line feed complete it, and after that line is taken nothing is held.
TEST(RequestLinesTest, KnowsWhetherBytesOfAnUnfinishedRequestAreHeld) {
    RequestLines requests(kMaxLineLength);
    std::string_view line;
    EXPECT_FALSE(requests.HoldsPartialLine());
    requests.Append("DEFINE a\nDEF");
    EXPECT_EQ(requests.TakeLine(line), RequestLines::Next::kLine);
    EXPECT_TRUE(requests.HoldsPartialLine());
    requests.Append("INE b\n");
    EXPECT_EQ(requests.TakeLine(line), RequestLines::Next::kLine);
    EXPECT_EQ(line, "DEFINE b");
    EXPECT_EQ(requests.TakeLine(line), RequestLines::Next::kIncomplete);
    EXPECT_FALSE(requests.HoldsPartialLine());
}

}  // namespace
}  // namespace websterd
