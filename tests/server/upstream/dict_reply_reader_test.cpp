// The DICT replies as the gateway reads them: tables of bytes in and replies out, each case
// read whole and in pieces of 1, 2, 3, 7 and 64 bytes.
#include "server/upstream/dict_reply_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace websterd {
namespace {

// Each reply as "code text" for every status line, a body in braces after its line, and "|"
// between status lines; replies one to an element.
std::vector<std::string> Describe(DictReplyReader& reader) {
    // TakeReply is called until it has no more, since one piece of input can complete several
    // replies.
    std::vector<std::string> described;
    DictReply reply;
    while (reader.TakeReply(reply)) {
        std::string text;
        for (const auto& status : reply.statuses) {
            // Only the first status finds text empty, so the bar stands between statuses and never
            // in front. A code without text still gets its blank: 250 alone reads as "250 ".
            text += (text.empty() ? "" : "|") + std::to_string(status.code) + " " + status.text;
            // The braces follow hasBody and not the body's length, so an empty body would show as
            // {} and differ from no body.
            if (status.hasBody) {
                text += "{" + status.body + "}";
            }
        }
        described.push_back(text);
    }
    return described;
}

// The last field may be left out of a row, which then expects no unfinished reply.
struct ReaderCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> replies;
    std::string failure;   // empty: none
    bool started = false;  // bytes of an unfinished reply left over
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name where it would
// otherwise dump the struct.
void PrintTo(const ReaderCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

std::string Repeated(const std::string& text, int times) {
    std::string repeated;
    for (int time = 0; time < times; ++time) {
        repeated += text;
    }
    return repeated;
}

// Small enough that a short row can cross one bound while staying inside the other two.
DictReplyLimits SmallLimits() {
    return {.maxBytes = 200, .maxLines = 10, .maxLineLength = 40};
}

// A reply runs from its first status line to a final one: 150 leads on to more, 151 and 152 bring
// a body closed by a lone period, and 250 or 552 ends it. Line ends in a body come out as a single
// line feed. Of the bounds, LinesAtLimit makes 1 + 7 + 1 + 1 = 10 lines, counting the status lines
// and the period, and one more text line fails. BytesOverLimit reaches 7 + 5 * 41 = 212 bytes in
// only 6 lines. LimitsCountPerReply sends 12 lines in all, past the limit of 10, and passes
// because each reply is counted afresh.
const std::vector<ReaderCase>& Cases() {
    static const std::vector<ReaderCase> cases = {
        // Valid.
        {"Banner", "220 host <mime> <1.2@host>\r\n", {"220 host <mime> <1.2@host>"}, ""},
        {"Definitions",
         "150 2 found\r\n151 \"a\" wn \"WordNet\"\r\nA\r\n.\r\n"
         "151 \"a\" gcide \"GCIDE\"\r\nB\r\n  b2\r\n.\r\n250 ok\r\n",
         {"150 2 found|151 \"a\" wn \"WordNet\"{A\n}|151 \"a\" gcide \"GCIDE\"{B\n  b2\n}|250 ok"},
         ""},
        {"DoubledPeriodsUndone",
         "151 x\r\n..a\r\n..\r\n...\r\n.\r\n250 ok\r\n",
         {"151 x{.a\n.\n..\n}|250 ok"},
         ""},
        {"EmptyLinesOfText",
         "112 info\r\n\r\nx\r\n\r\n.\r\n250 ok\r\n",
         {"112 info{\nx\n\n}|250 ok"},
         ""},
        {"MatchList",
         "152 2\r\nwn \"a\"\r\nwn \"b\"\r\n.\r\n250 ok\r\n",
         {"152 2{wn \"a\"\nwn \"b\"\n}|250 ok"},
         ""},
        {"NoMatch", "552 no match\r\n", {"552 no match"}, ""},
        {"CodeAlone", "250\r\n", {"250 "}, ""},
        {"LineFeedsAlone",
         "110 1\nwn \"WordNet\"\n.\n250 ok\n",
         {"110 1{wn \"WordNet\"\n}|250 ok"},
         ""},
        {"PipelinedReplies",
         "250 ok\r\n552 no\r\n152 1\r\nwn \"x\"\r\n.\r\n250 ok\r\n",
         {"250 ok", "552 no", "152 1{wn \"x\"\n}|250 ok"},
         ""},
        {"StatusLikeLineInText",
         "151 x\r\n250 not the end\r\n.\r\n250 ok\r\n",
         {"151 x{250 not the end\n}|250 ok"},
         ""},
        // Partial.
        {"NothingYet", "", {}, ""},
        {"StatusWithoutLineEnd", "250 o", {}, "", true},
        {"BodyNotClosed", "151 x\r\ntext\r\n", {}, "", true},
        {"PreliminaryOnly", "150 1 found\r\n", {}, "", true},
        {"SecondReplyUnfinished", "250 ok\r\n552 n", {"250 ok"}, "", true},
        // Malformed.
        {"Garbage", "HTTP/1.1 400 Bad Request\r\n", {}, "not a DICT status line"},
        {"TwoDigits", "25 ok\r\n", {}, "not a DICT status line"},
        {"NoBlankAfterCode", "250ok\r\n", {}, "not a DICT status line"},
        {"CodeOutOfRange", "650 odd\r\n", {}, "not a DICT status line"},
        {"EmptyStatusLine", "\r\n", {}, "not a DICT status line"},
        {"GarbageAfterWholeReply", "250 ok\r\n<html>\r\n", {"250 ok"}, "not a DICT status line"},
        // Bounds (limits: 200 bytes, 10 lines, 40 bytes a line).
        {"LineAtLimit",
         "151 x\r\n" + std::string(40, 'a') + "\r\n.\r\n250 ok\r\n",
         {"151 x{" + std::string(40, 'a') + "\n}|250 ok"},
         ""},
        {"LineOverLimit", "151 x\r\n" + std::string(41, 'a') + "\r\n", {}, "line over 40 bytes"},
        {"LineOverLimitNoEnd", "151 x\r\n" + std::string(100, 'a'), {}, "line over 40 bytes"},
        {"LinesAtLimit",
         "151 x\r\n" + Repeated("l\r\n", 7) + ".\r\n250 ok\r\n",
         {"151 x{" + Repeated("l\n", 7) + "}|250 ok"},
         ""},
        {"LinesOverLimit",
         "151 x\r\n" + Repeated("l\r\n", 8) + ".\r\n250 ok\r\n",
         {},
         "reply over 10 lines"},
        {"BytesOverLimit",
         "151 x\r\n" + Repeated(std::string(39, 'b') + "\r\n", 5),
         {},
         "reply over 200 bytes"},
        {"LimitsCountPerReply", Repeated("250 ok\r\n", 12), std::vector<std::string>(12, "250 ok"),
         ""},
    };
    return cases;
}

class DictReplyReaderTest : public ::testing::TestWithParam<std::tuple<ReaderCase, size_t>> {};

// Replies are gathered after every piece, so the result must be the same wherever the bytes are
// cut. In GarbageAfterWholeReply the reply finished before the bad line is still handed out, even
// when both came in one piece.
TEST_P(DictReplyReaderTest, ReadsRepliesAndFailures) {
    const auto& [testCase, piece] = GetParam();
    DictReplyReader reader(SmallLimits());
    std::vector<std::string> replies;
    // The last substr is clipped to what remains. The empty case never enters the loop, and so
    // checks a reader that has received nothing.
    for (size_t at = 0; at < testCase.bytes.size(); at += piece) {
        reader.Received(std::string_view(testCase.bytes).substr(at, piece));
        for (auto& reply : Describe(reader)) {
            replies.push_back(std::move(reply));
        }
    }
    EXPECT_EQ(replies, testCase.replies);
    EXPECT_EQ(reader.Failure(), testCase.failure);
    // After a failure the table says nothing about a started reply, so it is checked only for rows
    // that expect none.
    if (testCase.failure.empty()) {
        EXPECT_EQ(reader.ReplyStarted(), testCase.started);
    }
}

// Every case runs once with each piece size. Pieces of 1 byte part CR from LF and a period from
// its line end; the size of 1 << 20 exceeds every row, so the bytes arrive in one call.
INSTANTIATE_TEST_SUITE_P(Cases, DictReplyReaderTest,
                         ::testing::Combine(::testing::ValuesIn(Cases()),
                                            ::testing::Values(size_t{1}, size_t{2}, size_t{3},
                                                              size_t{7}, size_t{64},
                                                              size_t{1} << 20)),
                         [](const auto& info) {
                             // The size is part of the test name because names within a suite must
                             // be unique: Banner_1, Banner_64, Banner_Whole.
                             const size_t piece = std::get<1>(info.param);
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    (piece == size_t{1} << 20 ? std::string("Whole")
                                                              : std::to_string(piece));
                         });

// A failure is final: the good reply behind the bad line is not taken, whether it came in the same
// call or a later one, and the first reason stays.
TEST(DictReplyReader, TakesNothingAfterAFailure) {
    DictReplyReader reader(SmallLimits());
    reader.Received("bogus\r\n250 ok\r\n");
    reader.Received("250 ok\r\n");
    DictReply reply;
    EXPECT_FALSE(reader.TakeReply(reply));
    EXPECT_EQ(reader.Failure(), "not a DICT status line");
}

TEST(DictReplyReader, DefaultLimitsHoldAWholeDictionaryEntry) {
    DictReplyReader reader;
    std::string bytes = "150 1\r\n151 x\r\n";
    // 5000 lines of 70 characters, each sent with CR LF, make 360,000 bytes of text on the wire.
    for (int line = 0; line < 5000; ++line) {
        bytes += std::string(70, 'w') + "\r\n";
    }
    reader.Received(bytes + ".\r\n250 ok\r\n");
    DictReply reply;
    // An ASSERT, since the next line indexes statuses. Index 1 is the 151 line, after the 150, and
    // each body line counts 71: its 70 characters and one line feed.
    ASSERT_TRUE(reader.TakeReply(reply));
    EXPECT_EQ(reply.statuses[1].body.size(), 5000u * 71);
}

}  // namespace
}  // namespace websterd
