#include "protocol/response_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/protocol/stream_feeding.h"

namespace lexidor {
namespace {

using namespace std::string_literals;

// Stands for an end-of-response mark among the lines: a handed line is empty or ends in "\n".
const std::string kMark = "<end of response>";

// Stands for the word that a reply was cut off, with the bound it went past.
std::string TooLong(ReplyBound bound) {
    switch (bound) {
        case ReplyBound::kBytes:
            return "<too long: bytes>";
        case ReplyBound::kLines:
            return "<too long: lines>";
        case ReplyBound::kWords:
            return "<too long: words>";
    }
    return "<too long>";
}

class LineRecorder : public ReplyLineHandler {
  public:
    void HandleServerLine(const char* line) override {
        items.push_back(line != nullptr ? std::string(line) : kMark);
    }
    bool ExpectsCandidateWord() const override { return expectsWords; }
    void ReplyTooLong(ReplyBound bound) override { items.push_back(TooLong(bound)); }

    std::vector<std::string> items;
    bool expectsWords = false;  // every line is a candidate word while set
};

struct FramingCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> items;
};

void PrintTo(const FramingCase& framing, std::ostream* out) {
    *out << framing.name;
}

std::string Repeated(char c, size_t count) {
    return std::string(count, c);
}

// A line of count bytes that shows where it was cut: digits repeating.
std::string Counting(size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        text += static_cast<char>('0' + i % 10);
    }
    return text;
}

const FramingCase kFramingCases[] = {
    // Line ends.
    {"crlf_line", "MATCHS 0\r\n", {"MATCHS 0\n"}},
    {"crlf_alone", "\r\n", {"\n"}},
    {"bare_lf_loses_last_character", "abc\n", {"ab\n"}},
    {"lf_at_line_start_is_empty_text", "\n", {""}},
    {"lf_after_lf", "a\r\n\n\n", {"a\n", "", ""}},
    {"high_lf_ends_a_line",
     "ab\r\x8a"
     "c\r\n",
     {"ab\n", "c\n"}},
    // Marks.
    {"mark_alone", "\x80", {kMark}},
    {"text_before_mark_is_dropped", "xyz\x80", {kMark}},
    {"lines_and_marks_in_order",
     "DEFINITION 0\r\ntext\r\n\x80MATCHS 0\r\n\x80",
     {"DEFINITION 0\n", "text\n", kMark, "MATCHS 0\n", kMark}},
    {"bytes_after_mark_begin_next_reply", "\x80\x80WILD 0\r\n", {kMark, kMark, "WILD 0\n"}},
    // Seven-bit text.
    {"high_cr_becomes_cr",
     "a\x8d"
     "b\r\n",
     {"a\rb\n"}},
    {"high_letters_lose_high_bit", "\xc1\xe2\r\n", {"Ab\n"}},
    {"nul_bytes_are_dropped", "ab\0c\r\n\0\x80"s, {"abc\n", kMark}},
    // Lines long enough to be copied many bytes at a time stop at the same bytes.
    {"long_line_loses_high_bits", std::string(20, '\xc1') + "\r\n", {std::string(20, 'A') + "\n"}},
    {"high_lf_ends_long_line",
     Counting(21) + "\x8a" + Counting(30) + "\r\n",
     {Counting(20) + "\n", Counting(30) + "\n"}},
    {"mark_ends_long_text", Counting(37) + "\x80" + "y\r\n", {kMark, "y\n"}},
    {"high_cr_inside_long_line",
     Counting(17) + "\x8d" + Counting(9) + "\r\n",
     {Counting(17) + "\r" + Counting(9) + "\n"}},
    // Unfinished lines are held, not handed on.
    {"unfinished_line_is_held", "MATCHS\r\nhalf a li", {"MATCHS\n"}},
    // Line length.
    {"longest_whole_line", Counting(510) + "\r\n", {Counting(510) + "\n"}},
    {"longer_line_is_cut", Counting(700) + "\r\nnext\r\n", {Counting(510) + "\n", "next\n"}},
    {"line_of_one_byte_too_many", Counting(512) + "\n", {Counting(510) + "\n"}},
    {"cut_line_before_mark_is_dropped", Counting(1500) + "\x80" + "x\r\n", {kMark, "x\n"}},
};

class FramingTest : public ::testing::TestWithParam<std::tuple<FramingCase, ReceiveSplit>> {};

TEST_P(FramingTest, HandsOnTheLinesAndMarksInOrder) {
    const auto& [framing, split] = GetParam();
    ResponseReader reader;
    LineRecorder recorder;
    Feed(reader, recorder, framing.bytes, split.size);
    EXPECT_EQ(recorder.items, framing.items);
}

INSTANTIATE_TEST_SUITE_P(Streams, FramingTest,
                         ::testing::Combine(::testing::ValuesIn(kFramingCases),
                                            ::testing::ValuesIn(ReceiveSplits())),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

// Bounds on one reply: where a reply too long is cut off, and that the counts start again at
// each mark. The streams are large, so each summary holds the number of items and the last few.

// count lines of bytesEach bytes, their CR LF included.
std::string Lines(size_t count, size_t bytesEach) {
    return RepeatedText(Repeated('l', bytesEach - 2) + "\r\n", count);
}

const std::string kLine = "l\n";                          // what Lines(n, 3) hands on for each line
const std::string kWideLine = Repeated('l', 254) + "\n";  // for each line of Lines(n, 256)
constexpr size_t kWideLinesInBound = ReplyBounds::kMaxBytes / 256;

struct BoundCase {
    const char* name;
    std::string bytes;
    bool expectsWords;
    size_t itemCount;
    std::vector<std::string> lastItems;
};

void PrintTo(const BoundCase& bound, std::ostream* out) {
    *out << bound.name;
}

const BoundCase kBoundCases[] = {
    // Lines.
    {"lines_up_to_the_bound",
     Lines(ReplyBounds::kMaxLines, 3) + "\x80",
     false,
     ReplyBounds::kMaxLines + 1,
     {kLine, kMark}},
    {"one_line_past_the_bound",
     Lines(ReplyBounds::kMaxLines + 1, 3),
     false,
     ReplyBounds::kMaxLines + 1,
     {kLine, TooLong(ReplyBound::kLines)}},
    {"the_line_count_starts_again_at_each_mark",
     Lines(ReplyBounds::kMaxLines, 3) + "\x80" + Lines(ReplyBounds::kMaxLines, 3) + "\x80",
     false,
     2 * ReplyBounds::kMaxLines + 2,
     {kLine, kMark}},
    // Bytes.
    {"bytes_up_to_the_bound",
     Lines(kWideLinesInBound, 256) + "\x80",
     false,
     kWideLinesInBound + 1,
     {kWideLine, kMark}},
    {"one_byte_past_the_bound_before_the_mark",
     Lines(kWideLinesInBound, 256) + "x\x80",
     false,
     kWideLinesInBound + 1,
     {kWideLine, TooLong(ReplyBound::kBytes)}},
    {"a_line_across_the_bound_is_not_handed_on",
     Lines(kWideLinesInBound - 1, 256) + Lines(1, 257) + "\x80",
     false,
     kWideLinesInBound,
     {kWideLine, TooLong(ReplyBound::kBytes)}},
    {"a_line_without_end",
     Repeated('e', ReplyBounds::kMaxBytes + 1),
     false,
     1,
     {TooLong(ReplyBound::kBytes)}},
    {"the_byte_count_starts_again_at_each_mark",
     Lines(kWideLinesInBound, 256) + "\x80" + Lines(kWideLinesInBound, 256) + "\x80",
     false,
     2 * kWideLinesInBound + 2,
     {kWideLine, kMark}},
    // Candidate words.
    {"words_up_to_the_bound",
     Lines(ReplyBounds::kMaxWords, 3) + "\x80",
     true,
     ReplyBounds::kMaxWords + 1,
     {kLine, kMark}},
    {"one_word_past_the_bound",
     Lines(ReplyBounds::kMaxWords + 1, 3),
     true,
     ReplyBounds::kMaxWords + 1,
     {kLine, TooLong(ReplyBound::kWords)}},
    {"lines_that_are_no_words_do_not_count_as_words",
     Lines(ReplyBounds::kMaxWords + 1, 3) + "\x80",
     false,
     ReplyBounds::kMaxWords + 2,
     {kLine, kMark}},
};

// Receives as large as the client's, and small ones that split every line and mark.
const ReceiveSplit kBoundSplits[] = {{"whole", ResponseReader::kReceiveSize}, {"seven_bytes", 7}};

class ReplyBoundTest : public ::testing::TestWithParam<std::tuple<BoundCase, ReceiveSplit>> {};

TEST_P(ReplyBoundTest, CutsOffTheReplyWhereItGoesPastABound) {
    const auto& [bound, split] = GetParam();
    ResponseReader reader;
    LineRecorder recorder;
    recorder.expectsWords = bound.expectsWords;
    Feed(reader, recorder, bound.bytes, split.size);
    ASSERT_EQ(recorder.items.size(), bound.itemCount);
    const std::vector<std::string> lastItems(recorder.items.end() - bound.lastItems.size(),
                                             recorder.items.end());
    EXPECT_EQ(lastItems, bound.lastItems);
}

INSTANTIATE_TEST_SUITE_P(Streams, ReplyBoundTest,
                         ::testing::Combine(::testing::ValuesIn(kBoundCases),
                                            ::testing::ValuesIn(kBoundSplits)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

TEST(ResponseReaderTest, ReplyCutOffDropsTheRestOfItsReceiveAndTheHeldBytes) {
    ResponseReader reader;
    LineRecorder recorder;
    Feed(reader, recorder, Lines(ReplyBounds::kMaxLines, 3), ResponseReader::kReceiveSize);
    recorder.items.clear();

    Feed(reader, recorder, "past\r\n\x80MATCHS 0\r\nhalf a li", ResponseReader::kReceiveSize);
    EXPECT_THAT(recorder.items, ::testing::ElementsAre(TooLong(ReplyBound::kLines)));
    EXPECT_EQ(reader.pendingLength(), 0);
    EXPECT_EQ(reader.pendingData()[0], '\0');

    // What comes next, on the next connection, is a reply of its own, counted from nothing.
    Feed(reader, recorder, "MATCHS 0\r\n", ResponseReader::kReceiveSize);
    EXPECT_THAT(recorder.items, ::testing::ElementsAre(TooLong(ReplyBound::kLines), "MATCHS 0\n"));
    EXPECT_EQ(reader.replyLines(), 1u);
    EXPECT_EQ(reader.replyBytes(), 10u);
}

TEST(ResponseReaderTest, EveryLineLengthIsCutAtItsLineFeed) {
    // Lengths around the sizes that the copying works in and around the line limit, the text's
    // high bits set on every other byte.
    for (size_t length = 0; length <= 520; length = length == 40 ? 495 : length + 1) {
        SCOPED_TRACE(length);
        std::string text = Counting(length);
        std::string sent = text;
        for (size_t i = 0; i < sent.size(); i += 2) {
            sent[i] = static_cast<char>(sent[i] | 0x80);
        }
        ResponseReader reader;
        LineRecorder recorder;
        Feed(reader, recorder, sent + "\r\n" + sent + "\r\x8a" + sent + "\x80" + "z\r\n", 512);
        const std::string handed = text.substr(0, ResponseReader::kLineLimit - 1) + "\n";
        EXPECT_THAT(recorder.items, ::testing::ElementsAre(handed, handed, kMark, "z\n"));
    }
}

TEST(ResponseReaderTest, SplitLineIsHandedOnOnceAfterTheReceiveThatBringsItsLineFeed) {
    // Also what happens when a connection closes mid-line: the held bytes wait for whatever
    // arrives next, on any connection.
    ResponseReader reader;
    LineRecorder recorder;
    Feed(reader, recorder, "DEFINI", 6);
    EXPECT_TRUE(recorder.items.empty());
    EXPECT_EQ(reader.pendingLength(), 6);
    EXPECT_STREQ(reader.pendingData(), "DEFINI");

    Feed(reader, recorder, "TION 0\r\nte", 10);
    EXPECT_THAT(recorder.items, ::testing::ElementsAre("DEFINITION 0\n"));
    EXPECT_EQ(reader.pendingLength(), 2);
    EXPECT_STREQ(reader.pendingData(), "te");
}

TEST(ResponseReaderTest, FullReceiveOnTheLongestHeldLineFillsPendingDataToItsLastByte) {
    ResponseReader reader;
    LineRecorder recorder;
    Feed(reader, recorder, Repeated('a', 511), 511);
    ASSERT_EQ(reader.pendingLength(), 511);

    // While the first line is handled, all 1023 bytes are held and the NUL is the last byte.
    struct Inspector : LineRecorder {
        explicit Inspector(ResponseReader& r) : reader(r) {}
        void HandleServerLine(const char* line) override {
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(std::string(line), Repeated('a', 510) + "\n");
            EXPECT_EQ(reader.pendingData()[ResponseReader::kPendingSize - 2], 'b');
            EXPECT_EQ(reader.pendingData()[ResponseReader::kPendingSize - 1], '\0');
            ++lines;
        }
        ResponseReader& reader;
        int lines = 0;
    } inspector(reader);
    Feed(reader, inspector, "\n" + Repeated('b', 511), 512);

    EXPECT_EQ(inspector.lines, 1);
    EXPECT_EQ(reader.pendingLength(), 511);
    EXPECT_EQ(std::string(reader.pendingData()), Repeated('b', 511));
}

TEST(ResponseReaderTest, OverlongUnfinishedLineIsHeldCutAcrossReceives) {
    ResponseReader reader;
    LineRecorder recorder;
    const std::string line = Counting(1600);
    Feed(reader, recorder, line, 512);
    EXPECT_EQ(reader.pendingLength(), ResponseReader::kLineLimit);
    EXPECT_EQ(std::string(reader.pendingData()), Counting(511));

    Feed(reader, recorder, "tail\r\n", 6);
    EXPECT_THAT(recorder.items, ::testing::ElementsAre(Counting(510) + "\n"));
    EXPECT_EQ(reader.pendingLength(), 0);
}

TEST(ResponseReaderTest, ReceiveCountOutsideTheBufferIsKeptInsideIt) {
    ResponseReader reader;
    LineRecorder recorder;
    // A receive that fills the buffer and then fails: nothing of it is data.
    EXPECT_EQ(reader.ReceiveAndTake(
                  [](char* buffer, int size) {
                      std::memset(buffer, 'q', size);
                      return -1;
                  },
                  recorder),
              -1);
    EXPECT_TRUE(recorder.items.empty());
    EXPECT_EQ(reader.pendingLength(), 0);

    // One that claims more than the buffer holds: only the buffer is read.
    reader.ReceiveAndTake(
        [](char* buffer, int size) {
            std::memset(buffer, 'q', size);
            buffer[size - 1] = '\n';
            return 100000;
        },
        recorder);
    EXPECT_THAT(recorder.items, ::testing::ElementsAre(Repeated('q', 510) + "\n"));
    EXPECT_EQ(reader.pendingLength(), 0);
}

}  // namespace
}  // namespace lexidor
