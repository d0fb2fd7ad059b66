/*
 * Sends texts through PrintOutput to a RecordingHost and compares the pieces the host recorded
 * with those expected. A text is cut after each line feed, and a bare line feed goes out as CR LF.
 * The return value counts characters as formatted, before that widening, so it is compared with
 * the text's own size and not with the length of the pieces. Two tables drive the parameterised
 * tests, one of short texts and one of texts past 1022 characters. Both are run through more than
 * one format, which must not change the result.
 */
#include "protocol/transcript.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "tests/support/recording_host.h"

namespace lexidor {
namespace {

using ::testing::ElementsAre;
using namespace std::string_literals;

// pieces lists what the host must receive, in order. Together they can be longer than text:
// "a\nb\n" has 4 characters and goes out as 6.
struct PieceCase {
    const char* name;
    std::string text;
    std::vector<std::string> pieces;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PieceCase. Failure messages then show the row's name.
void PrintTo(const PieceCase& piece, std::ostream* out) {
    *out << piece.name;
}

const PieceCase kPieceCases[] = {
    // No line feed: the text goes out as it is, without a line end.
    {"no_line_feed", "abc", {"abc"}},
    {"empty_text", "", {""}},
    {"lone_cr", "\r", {"\r"}},
    // Line ends, bare and CR LF.
    {"bare_line_feeds", "a\nb\n", {"a\r\n", "b\r\n"}},
    {"crlf_then_text", "a\r\nb", {"a\r\n", "b"}},
    {"line_feed_alone", "\n", {"\r\n"}},
    {"line_feed_first", "\nb", {"\r\n", "b"}},
    {"two_line_feeds", "\n\n", {"\r\n", "\r\n"}},
    {"line_feed_after_line_feed", "a\n\nb", {"a\r\n", "\r\n", "b"}},
    {"crlf_around_stars", "\r\n**********\r\n", {"\r\n", "**********\r\n"}},
    {"close_message",
     "Webster server connection closed.\n",
     {"Webster server connection closed.\r\n"}},
    // A CR pairs only with the LF right behind it.
    {"inner_cr_stays", "a\rb\n", {"a\rb\r\n"}},
    {"cr_cr_lf", "x\r\r\n", {"x\r\r\n"}},
    {"lf_cr", "a\n\rb", {"a\r\n", "\rb"}},
};

class PieceTest : public ::testing::TestWithParam<PieceCase> {};

TEST_P(PieceTest, TextAsTheFormatIsCutIntoThePieces) {
    RecordingHost host;
    const PieceCase& piece = GetParam();
    // The texts hold no "%": as a format they are their own text.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    EXPECT_EQ(PrintOutput(host, piece.text.c_str()), static_cast<int>(piece.text.size()));
#pragma GCC diagnostic pop
    EXPECT_EQ(host.pieces, piece.pieces);
}

// Must give the same pieces and the same count as the text used as the format.
TEST_P(PieceTest, TextAsTheValueOfPercentSIsCutIntoThePieces) {
    RecordingHost host;
    const PieceCase& piece = GetParam();
    EXPECT_EQ(PrintOutput(host, "%s", piece.text.c_str()), static_cast<int>(piece.text.size()));
    EXPECT_EQ(host.pieces, piece.pieces);
}

// The row's name becomes part of the test's name, so it must be unique in the table and hold
// letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Texts, PieceTest, ::testing::ValuesIn(kPieceCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PrintOutputTest, EachCallStandsAlone) {
    RecordingHost host;
    PrintOutput(host, "abc");
    PrintOutput(host, "def\n");
    EXPECT_EQ(host.transcript, "abcdef\r\n");

    // A CR that ends one call does not pair with the LF that begins the next.
    RecordingHost split;
    PrintOutput(split, "a\r");
    // This line feed is bare within its own call and gets a CR of its own, so the joined output is
    // "a\r\r\nb".
    PrintOutput(split, "\nb");
    EXPECT_THAT(split.pieces, ElementsAre("a\r", "\r\n", "b"));
}

TEST(PrintOutputTest, FormatsItsValuesAndReturnsTheCount) {
    RecordingHost host;
    EXPECT_EQ(PrintOutput(host, "%d", 42), 2);
    // 18 characters before the value, 9 in the address and 2 for the line end make 29.
    EXPECT_EQ(PrintOutput(host, "Connected to host %s\r\n", "127.0.0.1"), 29);
    EXPECT_EQ(PrintOutput(host, "\r\n%s (%d)\r\n%s\r\n", "WSAECONNREFUSED", 10061, "refused"), 36);
    EXPECT_THAT(host.pieces, ElementsAre("42", "Connected to host 127.0.0.1\r\n", "\r\n",
                                         "WSAECONNREFUSED (10061)\r\n", "refused\r\n"));
}

// A value that was taken for a format again would make "%s", "%d" and "%n" fetch arguments nobody
// passed.
TEST(PrintOutputTest, PercentSignsInAValueAreWrittenUnchanged) {
    RecordingHost host;
    PrintOutput(host, "%s", "100% %s %d %n\n");
    EXPECT_THAT(host.pieces, ElementsAre("100% %s %d %n\r\n"));
}

TEST(PrintOutputTest, FailedFormattingWritesNothing) {
    RecordingHost host;
    // A wide character that the C locale cannot convert makes the formatting fail.
    const wchar_t unconvertible[] = {0x100, 0};
    // "before " comes ahead of the failing conversion, yet must not reach the host either.
    EXPECT_EQ(PrintOutput(host, "before %ls\n", unconvertible), -1);
    EXPECT_TRUE(host.events.empty());
}

TEST(PrintOutputTest, NulFromTheFormatEndsTheText) {
    RecordingHost host;
    // The count takes in 'a', the NUL, 'b' and the line feed, though the text is written only up
    // to the NUL.
    EXPECT_EQ(PrintOutput(host, "a%cb\n", 0), 4);
    EXPECT_THAT(host.pieces, ElementsAre("a"));
}

// Lines of the given lengths, each made of one letter, so that a misplaced cut shows.
std::string LineOf(size_t length, size_t number) {
    return std::string(length, static_cast<char>('a' + number % 26));
}

// 1021 letters and a line feed are 1022 characters. Widened they are 1023, and with a terminating
// NUL 1024.
TEST(PrintOutputTest, LongestTextEndingInABareLineFeedIsWidenedWithinItsBlock) {
    // With "%s" the surplus empty argument is ignored, with "%s%s" it adds nothing, so both give
    // the same text.
    for (const char* format : {"%s", "%s%s"}) {
        SCOPED_TRACE(format);
        RecordingHost host;
        const std::string line = LineOf(1021, 0);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        EXPECT_EQ(PrintOutput(host, format, (line + "\n").c_str(), ""), 1022);
#pragma GCC diagnostic pop
        EXPECT_THAT(host.pieces, ElementsAre(line + "\r\n"));
    }
}

// lineLengths leaves the line ends out. With lastLineEnded false the text stops right after its
// last line's letters.
struct LongTextCase {
    const char* name;
    std::vector<size_t> lineLengths;
    const char* lineEnd;
    bool lastLineEnded;
};

void PrintTo(const LongTextCase& text, std::ostream* out) {
    *out << text.name;
}

const LongTextCase kLongTextCases[] = {
    {"one_past_the_block_bare_lf", {1022}, "\n", true},
    {"one_past_the_block_crlf", {1021}, "\r\n", true},
    {"one_long_line_without_end", {5000}, "\n", false},
    {"many_lines_bare_lf", std::vector<size_t>(80, 60), "\n", true},
    {"many_lines_crlf_last_unended", std::vector<size_t>(80, 60), "\r\n", false},
    {"lines_across_the_block_end", {1000, 30, 0, 2000, 1}, "\n", true},
};

class LongTextTest : public ::testing::TestWithParam<LongTextCase> {};

// Texts past 1022 characters are written whole, cut by the same rules as short ones.
TEST_P(LongTextTest, IsWrittenWholeInPieces) {
    const LongTextCase& text = GetParam();
    std::string formatted;
    std::vector<std::string> pieces;
    for (size_t i = 0; i < text.lineLengths.size(); ++i) {
        const std::string line = LineOf(text.lineLengths[i], i);
        const bool last = i + 1 == text.lineLengths.size();
        if (last && !text.lastLineEnded) {
            formatted += line;
            pieces.push_back(line);
        } else {
            formatted += line + text.lineEnd;
            pieces.push_back(line + "\r\n");
        }
    }
    // Guards the table: a shorter row would pass without reaching the long-text case.
    ASSERT_GT(formatted.size(), 1022u);

    RecordingHost viaValue;
    EXPECT_EQ(PrintOutput(viaValue, "%s", formatted.c_str()), static_cast<int>(formatted.size()));
    EXPECT_EQ(viaValue.pieces, pieces);

    // The same text through vsnprintf, which formats it once more into the grown block.
    RecordingHost viaFormat;
    EXPECT_EQ(PrintOutput(viaFormat, "%s%s", formatted.c_str(), ""),
              static_cast<int>(formatted.size()));
    EXPECT_EQ(viaFormat.pieces, pieces);
}

INSTANTIATE_TEST_SUITE_P(Texts, LongTextTest, ::testing::ValuesIn(kLongTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PrintOutputTest, ValuesAreOnlyRead) {
    RecordingHost host;
    const std::string value = "one\ntwo\r\nthree";
    std::string copy = value;
    // A string with both kinds of line end, so one of them has to be widened somewhere other than
    // in the caller's memory.
    PrintOutput(host, "%s", copy.c_str());
    EXPECT_EQ(copy, value);
    EXPECT_THAT(host.pieces, ElementsAre("one\r\n", "two\r\n", "three"));
}

}  // namespace
}  // namespace lexidor
