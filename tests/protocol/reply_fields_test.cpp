/*
 * Runs the readers of reply fields over tables of short texts, where a row pairs a text with the
 * value that must come out, or with nullopt when the text must be refused. The output is filled
 * with a marker before the call, so a refusal is also shown to leave it alone. For numbered word
 * lines the expected value is checked a second time against sscanf, which keeps the table itself
 * honest. A separate test covers buffers too small for the word.
 */
#include "protocol/reply_fields.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <optional>
#include <string>

namespace lexidor {
namespace {

// The name becomes part of the GoogleTest test name, so it may hold just letters, digits and
// underscores and must be unique within its table.
struct FieldCase {
    const char* name;
    const char* text;
    std::optional<std::string> field;  // nullopt: the field is missing
};

// GoogleTest finds this by argument type and prints the name of a failing row instead of its raw
// bytes.
void PrintTo(const FieldCase& field, std::ostream* out) {
    *out << field.name;
}

// What sscanf reads with the same conversion, for the rows where it is defined.
std::optional<std::string> Scanned(const char* text, const char* format) {
    // The format sets no width, so the text of a row must stay shorter than this buffer.
    char buffer[512] = {};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // The skipped %*d is not counted, so a full match gives 1. Both failures differ from it:
    // "apple\n" gives 0, and an empty text gives EOF.
    if (std::sscanf(text, format, buffer) != 1) {
        return std::nullopt;
    }
#pragma GCC diagnostic pop
    return std::string(buffer);
}

// In "3 ice cream\n" the number takes 3, the blank in the format skips the space and the rest up
// to the line feed is the word. That blank skips line feeds too, so "7 \t\n" has nothing left for
// a word.
const FieldCase kWordLineCases[] = {
    {"number_and_word", "3 apple\n", "apple"},
    {"inner_blank_kept", "3 ice cream\n", "ice cream"},
    {"blanks_and_tabs_before_number", " \t 12 word\n", "word"},
    {"blanks_and_tabs_after_number", "1 \t  word\n", "word"},
    {"trailing_blanks_kept", "1 word \t\n", "word \t"},
    {"no_blank_after_number", "7word\n", "word"},
    {"signed_number", "-4 minus\n", "minus"},
    {"inner_cr_kept", "1 a\rb\n", "a\rb"},
    {"no_line_feed", "5 last", "last"},
    // Missing fields.
    {"no_number", "apple\n", std::nullopt},
    {"sign_alone", "- apple\n", std::nullopt},
    {"number_alone", "7\n", std::nullopt},
    {"number_and_blanks", "7 \t\n", std::nullopt},
    {"empty_line", "", std::nullopt},
    {"line_feed_only", "\n", std::nullopt},
};

class WordLineTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(WordLineTest, ReadsTheWordAsPercentStarDPercentBracketDoes) {
    const FieldCase& row = GetParam();
    char word[512] = "untouched";
    const bool found = ReadWordLine(row.text, word, sizeof word);
    EXPECT_EQ(found ? std::optional<std::string>(word) : std::nullopt, row.field);
    if (!found) {
        EXPECT_STREQ(word, "untouched");
    }
    EXPECT_EQ(Scanned(row.text, "%*d %[^\n]"), row.field);
}

INSTANTIATE_TEST_SUITE_P(Lines, WordLineTest, ::testing::ValuesIn(kWordLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Unlike the word lines, these lose their blanks at the end, and a carriage return counts as one.
// A line feed is skipped before the first word but ends the field after it.
const FieldCase kRestOfLineCases[] = {
    // One word, as the first word alone would read.
    {"word_and_line_feed", "apple\n", "apple"},
    {"leading_blanks", " \t apple\n", "apple"},
    {"ends_at_cr", "apple\r\n", "apple"},
    {"no_line_feed", "apple", "apple"},
    {"leading_line_feed_is_a_blank", "\napple\n", "apple"},
    // Several words stay whole, inner blanks as they came; only the blanks at the end go.
    {"two_words", "Ice cream\n", "Ice cream"},
    {"inner_tab_and_run_of_blanks", "ice\t  cream\n", "ice\t  cream"},
    {"trailing_blanks_and_cr", "ice cream \t \r\n", "ice cream"},
    {"stops_at_line_feed", "ice cream\nsoda\n", "ice cream"},
    // Bytes above 127 are never blanks: UTF-8 and Latin-1 words come through unchanged.
    {"utf8_words", "d\xc3\xa9j\xc3\xa0 vu\r\n", "d\xc3\xa9j\xc3\xa0 vu"},
    {"latin1_words", "d\xe9j\xe0 vu \xa0\n", "d\xe9j\xe0 vu \xa0"},
    // Nothing to take.
    {"blanks_only", " \t\r\n", std::nullopt},
    {"empty", "", std::nullopt},
};

class RestOfLineTest : public ::testing::TestWithParam<FieldCase> {};

// There is no comparison with sscanf here: %s would stop at the first inner blank, and %[^\n]
// would keep the blanks at the end.
TEST_P(RestOfLineTest, ReadsTheLineWithoutItsEdgeBlanks) {
    const FieldCase& row = GetParam();
    char field[512] = "untouched";
    const bool found = ReadRestOfLine(row.text, field, sizeof field);
    EXPECT_EQ(found ? std::optional<std::string>(field) : std::nullopt, row.field);
    if (!found) {
        EXPECT_STREQ(field, "untouched");
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, RestOfLineTest, ::testing::ValuesIn(kRestOfLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReplyFieldsTest, WordsAreCutToTheRoomGiven) {
    // The size includes the terminating zero, so 4 leaves room for three characters: "abcdef"
    // becomes "abc" and "w yz pie" becomes "w y". The array starts without a zero, so the first
    // comparison also shows that one is written.
    char word[4] = {'x', 'x', 'x', 'x'};
    ASSERT_TRUE(ReadWordLine("1 abcdef\n", word, sizeof word));
    EXPECT_STREQ(word, "abc");
    ASSERT_TRUE(ReadRestOfLine("w yz pie\n", word, sizeof word));
    EXPECT_STREQ(word, "w y");
    ASSERT_TRUE(ReadRestOfLine("ab\n", word, sizeof word));
    EXPECT_STREQ(word, "ab");

    // With size 0 not even the terminating zero fits, so the readers report failure and write
    // nothing.
    char none[1] = {'x'};
    EXPECT_FALSE(ReadWordLine("1 abc\n", none, 0));
    EXPECT_FALSE(ReadRestOfLine("abc\n", none, 0));
    EXPECT_EQ(none[0], 'x');
}

struct NumberCase {
    const char* name;
    const char* text;
    std::optional<int> value;
};

void PrintTo(const NumberCase& number, std::ostream* out) {
    *out << number.name;
}

// The rows beyond int are where this reader parts from sscanf, whose %d is undefined there.
// INT_MIN needs care: its digits, 2147483648, are one above INT_MAX, so they do not fit an int
// before the sign is applied.
const NumberCase kNumberCases[] = {
    {"digits", "7\n", 7},
    {"leading_blanks", "  \t42\n", 42},
    {"leading_zeros", "007\n", 7},
    {"plus", "+3\n", 3},
    {"minus", "-12\n", -12},
    {"stops_at_letter", "5abc\n", 5},
    {"line_feed_skipped_as_blank", "\n9", 9},
    {"int_max", "2147483647\n", INT_MAX},
    {"int_min", "-2147483648\n", INT_MIN},
    // Beyond int: taken as the nearer end, however many digits follow.
    {"above_int_max", "2147483648\n", INT_MAX},
    {"below_int_min", "-2147483649\n", INT_MIN},
    {"very_long", "99999999999999999999999999999999\n", INT_MAX},
    // No digits.
    {"empty", "", std::nullopt},
    {"blank_line", " \n", std::nullopt},
    {"sign_alone", "-\n", std::nullopt},
    {"sign_then_blank", "- 3\n", std::nullopt},
    {"letters", "x1\n", std::nullopt},
};

class NumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberTest, ReadsTheNumberAsPercentDDoesWithinRange) {
    const NumberCase& row = GetParam();
    // No row expects -77, so finding it afterwards proves that nothing was stored.
    int value = -77;
    const bool found = ReadNumber(row.text, value);
    EXPECT_EQ(found ? std::optional<int>(value) : std::nullopt, row.value);
    if (!found) {
        EXPECT_EQ(value, -77);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, NumberTest, ::testing::ValuesIn(kNumberCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lexidor
