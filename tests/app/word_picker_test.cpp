// The word picker over single lines of transcript text: which word a caret position gives, and
// when nothing is picked.

#include "app/word_picker.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace lexidor {
namespace {

struct PickCase {
    const char* name;
    std::string line;
    int offset;
    std::optional<std::string> word;
};

std::ostream& operator<<(std::ostream& out, const PickCase& c) {
    return out << c.name;
}

const std::string kLongRun(1100, 'x');
// 1020 letters, a blank, then a word that crosses the 1023-character mark.
const std::string kCrossingLine = std::string(1020, 'a') + " bcdefg";

const PickCase kPickCases[] = {
    // Stripping at the word's end.
    {"CommaAndBlankAfterWord", "apple, pear", 2, "apple"},
    {"FullStopAtLineEndKept", "one apple.", 5, "apple."},
    {"ParenAndFullStopStripped", "see apple). next", 5, "apple"},
    {"LeadingParenKeptClosingStripped", "x (word) y", 4, "(word"},
    {"InnerApostropheKept", "it's here", 0, "it's"},
    {"ColonThenBlankStripped", "note: more", 1, "note"},
    {"OnlyTrailingRunStripped", "a.b.c. z", 2, "a.b.c"},

    // Where the caret stands.
    {"CaretOnBlank", "one two", 3, std::nullopt},
    {"CaretOnComma", "one, two", 3, std::nullopt},
    {"CaretOnInnerApostrophe", "it's here", 2, std::nullopt},
    {"CaretOnTab", "a\tb", 1, std::nullopt},
    {"CaretOnDigitIsWord", "page 42 here", 6, "42"},
    {"LineStartOnLetter", "first word", 0, "first"},
    {"FirstLetterAfterBlank", "apple, pear", 7, "pear"},
    {"LeadingBlankOfLineSkipped", " lead on", 2, "lead"},
    {"SeveralBlanksBeforeWord", "a   b", 4, "b"},
    {"LastCharacterOfWord", "first word", 4, "first"},
    {"CaretAfterLastCharacter", "first word", 10, "word"},
    {"CaretAfterTrailingFullStop", "the end.", 8, "end."},
    {"CaretAfterTrailingBlankGivesEmptyWord", "first word ", 11, ""},
    {"EmptyLine", "", 0, std::nullopt},

    // Only the blank separates words.
    {"TabJoinsTwoRuns", "x one\ttwo y", 3, "one\ttwo"},
    {"LineWithoutBlanks", "whole-line,", 3, "whole-line,"},

    // Bytes above 127 are word characters: neither stopping the pick nor stripped.
    {"HighCodesInsideWord", "caf\xe9 \xa9x\xff", 1, "caf\xe9"},
    {"CaretOnHighCode", "caf\xe9 ok", 3, "caf\xe9"},
    {"HighCodeBeforeBlankNotStripped", "ab\x80\xff rest", 0, "ab\x80\xff"},
    {"Code127IsWordCharacter", "a\x7f b", 1, "a\x7f"},

    // The 1024-byte line buffer: offsets up to 1022, at most 1023 characters seen.
    {"LongLineWithoutBlanksCutAt1023", kLongRun, 5, std::string(1023, 'x')},
    {"LongLineOffset1022", kLongRun, 1022, std::string(1023, 'x')},
    {"LongLineOffset1023", kLongRun, 1023, std::nullopt},
    {"LongLineOffsetBeyond", kLongRun, 1090, std::nullopt},
    {"WordCrossingTheCutIsCut", kCrossingLine, 1022, "bc"},
    {"NegativeOffset", "word", -1, std::nullopt},
};

// The picked word as text, taken from the line by the span the picker gives.
std::optional<std::string> PickedText(const std::string& line, int offset) {
    const std::optional<WordSpan> span = PickWord(line.data(), line.size(), offset);
    if (!span) {
        return std::nullopt;
    }
    EXPECT_LE(span->start + span->length, line.size());
    return line.substr(span->start, span->length);
}

class PickWordTest : public ::testing::TestWithParam<PickCase> {};

TEST_P(PickWordTest, PicksTheWordAtTheCaret) {
    const PickCase& c = GetParam();
    EXPECT_EQ(PickedText(c.line, c.offset), c.word);
}

INSTANTIATE_TEST_SUITE_P(Lines, PickWordTest, ::testing::ValuesIn(kPickCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The line handed in need not end in a NUL: the picker never reads past lineLength.
TEST(PickWordBounds, ReadsOnlyTheGivenLength) {
    const char text[] = {'a', 'b', ' ', 'c', 'd'};
    EXPECT_EQ(PickWord(text, sizeof text, 4), (WordSpan{3, 2}));
    EXPECT_EQ(PickWord(text, 2, 2), (WordSpan{0, 2}));
}

// The classes spelled out character by character, each set written down by hand from the codes
// of its class: the six white-space characters and the 32 punctuation marks of ASCII. Every other
// byte, controls, digits, letters, DEL and the 128 upper codes among them, is in neither.
constexpr std::string_view kWhiteSpace = "\t\n\v\f\r ";
constexpr std::string_view kPunctuation = "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";

static_assert(kWhiteSpace.size() == 6 && kPunctuation.size() == 32);

TEST(CharClassTest, EveryCodeHasItsClass) {
    for (unsigned code = 0; code <= 255; ++code) {
        const char character = static_cast<char>(code);
        const CharClass expected =
            kWhiteSpace.find(character) != std::string_view::npos    ? CharClass::WhiteSpace
            : kPunctuation.find(character) != std::string_view::npos ? CharClass::Punctuation
                                                                     : CharClass::Other;
        EXPECT_EQ(ClassOf(static_cast<unsigned char>(code)), expected) << code;
    }
}

}  // namespace
}  // namespace lexidor
