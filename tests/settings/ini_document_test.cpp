/*
 * Fixes how settings text is parsed, searched, changed and written back, using tables of small
 * documents. The reading cases parse a text and look up one key. The writing cases change one key,
 * compare the whole serialized text, and parse it again to see that the value survives. The
 * remaining cases cover writes that must leave the text as it was, either because the value is
 * already there or because it could not be read back.
 */
#include "settings/ini_document.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace profile {
namespace {

struct FindCase {
    const char* name;
    // GoogleTest finds this friend through the argument's type and prints the case name, where it
    // would otherwise dump the bytes of the struct.
    friend void PrintTo(const FindCase& c, std::ostream* out) { *out << c.name; }
    std::string text;
    const char* section;
    const char* key;
    // Tells a missing key, nullopt, from a key whose value is empty, which is the empty string.
    std::optional<std::string> expected;
};

class FindTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindTest, ReadsValue) {
    const FindCase& c = GetParam();
    EXPECT_EQ(IniDocument::Parse(c.text).Find(c.section, c.key), c.expected);
}

// Names match without regard to case, and blanks around names and values are dropped. Only the
// first equals sign splits a line, so "k=a=b" gives "a=b". In KeyInRepeatedSection the k=0 belongs
// to T and is passed over, and the search goes on in [s], the same section as [S], where it finds
// 2.
const FindCase kFindCases[] = {
    // What a hand-edited file may look like.
    {"Plain", "[S]\nk=v\n", "S", "k", "v"},
    {"CaseOfNames", "[LeXiDoR]\nNSERVERS=3\n", "Lexidor", "nServers", "3"},
    {"BlanksAroundEquals", "[S]\n  k \t=  v w \t\n", "S", "k", "v w"},
    {"BlanksAroundHeader", "  [ S ]  \nk=v\n", "S", "k", "v"},
    {"EqualsInValue", "[S]\nk=a=b\n", "S", "k", "a=b"},
    {"EmptyValue", "[S]\nk=\n", "S", "k", ""},
    {"EightBitBytes", "[S]\nk=\xE9t\xE9\x80\n", "S", "k", "\xE9t\xE9\x80"},
    {"CrLfLines", "[S]\r\nk=v\r\n", "S", "k", "v"},
    {"LastLineWithoutEnd", "[S]\nk=v", "S", "k", "v"},
    {"LastLineEndingInCr", "[S]\nk=v\r", "S", "k", "v"},
    {"ByteOrderMark", "\xEF\xBB\xBF[S]\nk=v\n", "S", "k", "v"},
    // Quotes protect blanks at the ends; one pair is taken off.
    {"QuotedBlanks", "[S]\nk=\"  v \"\n", "S", "k", "  v "},
    {"QuotedQuotes", "[S]\nk=\"\"q\"\"\n", "S", "k", "\"q\""},
    {"LoneQuote", "[S]\nk=\"\n", "S", "k", "\""},
    {"InnerQuotes", "[S]\nk=a\"b\"\n", "S", "k", "a\"b\""},
    // Lines that hold no such key.
    {"MissingKey", "[S]\nother=v\n", "S", "k", std::nullopt},
    {"MissingSection", "[T]\nk=v\n", "S", "k", std::nullopt},
    {"EmptyFile", "", "S", "k", std::nullopt},
    {"KeyOfEarlierSection", "[T]\nk=v\n[S]\n", "S", "k", std::nullopt},
    {"KeyBeforeAnySection", "k=v\n[S]\n", "S", "k", std::nullopt},
    {"SemicolonComment", "[S]\n;k=v\n", "S", "k", std::nullopt},
    {"HashComment", "[S]\n  # k=v\n", "S", "k", std::nullopt},
    {"LineWithoutEquals", "[S]\nk\n", "S", "k", std::nullopt},
    {"LongerKeyName", "[S]\nkk=v\n", "S", "k", std::nullopt},
    {"HeaderWithoutBracket", "[S\nk=v\n", "S", "k", std::nullopt},
    // Repeats: the first key of the sections with the name.
    {"FirstOfTwoKeys", "[S]\nk=1\nk=2\n", "S", "k", "1"},
    {"KeyInRepeatedSection", "[S]\na=1\n[T]\nk=0\n[s]\nk=2\n", "S", "k", "2"},
};

// Uses the case name as the test name, so the names must be unique within a table and made of
// characters GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Syntax, FindTest, ::testing::ValuesIn(kFindCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct SetCase {
    const char* name;
    friend void PrintTo(const SetCase& c, std::ostream* out) { *out << c.name; }
    std::string before;
    const char* section;
    const char* key;
    std::string value;
    // The complete expected text, so a stray change to a comment, a blank line or a line ending
    // fails the case too.
    std::string after;
};

class SetTest : public ::testing::TestWithParam<SetCase> {};

TEST_P(SetTest, WritesExactly) {
    const SetCase& c = GetParam();
    IniDocument document = IniDocument::Parse(c.before);
    // Each row must change something: a row whose value was already in the text would report
    // kUnchanged and fail here.
    EXPECT_EQ(document.Set(c.section, c.key, c.value), IniDocument::SetResult::kChanged);
    EXPECT_EQ(document.Serialize(), c.after);
    // Reads the written text with a new document, which proves that any quotes added on writing
    // come off again on reading.
    EXPECT_EQ(IniDocument::Parse(document.Serialize()).Find(c.section, c.key), c.value);
}

// A new key goes after the last key of the first section with that name, ahead of trailing
// comments. A new section is set off by one blank line, unless the text already ends with one, and
// takes over the line ending in use. Quotes are added only where reading would alter the value: a
// lone quote is written as three, because the outer two are taken off again.
const SetCase kSetCases[] = {
    {"IntoEmptyFile", "", "LexidorWords", "nWords", "3", "[LexidorWords]\nnWords=3\n"},
    {"ReplaceKeepsEverythingElse", "; settings\n[S]\n\na=1\n; note\nk=old\nz=2\n\n[T]\nk=x\n", "S",
     "k", "new", "; settings\n[S]\n\na=1\n; note\nk=new\nz=2\n\n[T]\nk=x\n"},
    {"ReplaceKeepsSpellingAndSpacing", "[s]\nK = old\n", "S", "k", "new", "[s]\nK = new\n"},
    {"ReplaceQuotedValue", "[S]\nk=\" old \"\n", "S", "k", "new", "[S]\nk=new\n"},
    {"NewKeyAfterLastKeyOfSection", "[S]\na=1\n; end of S\n\n[T]\nb=2\n", "S", "k", "v",
     "[S]\na=1\nk=v\n; end of S\n\n[T]\nb=2\n"},
    {"NewKeyInEmptySection", "[S]\n[T]\n", "S", "k", "v", "[S]\nk=v\n[T]\n"},
    {"NewKeyInFirstOfRepeatedSections", "[S]\na=1\n[S]\nb=2\n", "S", "k", "v",
     "[S]\na=1\nk=v\n[S]\nb=2\n"},
    {"NewKeyAfterLineWithoutEnd", "[S]\na=1", "S", "k", "v", "[S]\na=1\nk=v\n"},
    {"NewSectionAfterLineWithoutEnd", "[T]\nb=2", "S", "k", "v", "[T]\nb=2\n\n[S]\nk=v\n"},
    {"NewSectionAfterBlankLine", "[T]\nb=2\n\n", "S", "k", "v", "[T]\nb=2\n\n[S]\nk=v\n"},
    {"NewLinesFollowCrLf", "[T]\r\nb=2\r\n", "S", "k", "v", "[T]\r\nb=2\r\n\r\n[S]\r\nk=v\r\n"},
    {"ByteOrderMarkKept", "\xEF\xBB\xBF[S]\nk=1\n", "S", "k", "2", "\xEF\xBB\xBF[S]\nk=2\n"},
    // Values that would not read back as written without quotes.
    {"BlanksAtEnds", "", "S", "k", " v\t", "[S]\nk=\" v\t\"\n"},
    {"OnlyBlanks", "", "S", "k", " ", "[S]\nk=\" \"\n"},
    {"QuotedText", "", "S", "k", "\"q\"", "[S]\nk=\"\"q\"\"\n"},
    {"LoneQuote", "", "S", "k", "\"", "[S]\nk=\"\"\"\n"},
    {"QuoteAtEndOnly", "", "S", "k", "a\"", "[S]\nk=a\"\n"},
    {"LooksLikeSyntax", "", "S", "k", "[T] ;x=#", "[S]\nk=[T] ;x=#\n"},
    {"EmptyValue", "[S]\nk=v\n", "S", "k", "", "[S]\nk=\n"},
    {"EightBitBytes", "", "S", "k", "\xFF\x80\xE9", "[S]\nk=\xFF\x80\xE9\n"},
};

INSTANTIATE_TEST_SUITE_P(Syntax, SetTest, ::testing::ValuesIn(kSetCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The comparison is made on the value as read, so the quoted "v" equals v and the names match
// despite their case. Rewriting the line would lose its quotes, which is why the text must come
// back byte for byte.
TEST(IniDocumentSet, SameValueTouchesNothing) {
    const std::string text = "[S]\nk = \"v\"\n";
    IniDocument document = IniDocument::Parse(text);
    EXPECT_EQ(document.Set("s", "K", "v"), IniDocument::SetResult::kUnchanged);
    EXPECT_EQ(document.Serialize(), text);
}

struct RejectCase {
    const char* name;
    friend void PrintTo(const RejectCase& c, std::ostream* out) { *out << c.name; }
    std::string section;
    std::string key;
    // A std::string and not a C string, because one case carries a NUL inside the value and needs
    // an explicit length to keep it.
    std::string value;
};

class RejectTest : public ::testing::TestWithParam<RejectCase> {};

// A write that could not be read back as written is refused and leaves the text alone.
TEST_P(RejectTest, RefusesAndKeepsText) {
    const RejectCase& c = GetParam();
    const std::string text = "[S]\nk=v\n";
    IniDocument document = IniDocument::Parse(text);
    // Refusal is a result of its own, distinct from kUnchanged, so a caller can tell a write that
    // was not possible from one that was not needed.
    EXPECT_EQ(document.Set(c.section, c.key, c.value), IniDocument::SetResult::kRejected);
    EXPECT_EQ(document.Serialize(), text);
}

// Each row would read back as something else. The key ";k" would become a comment, "a=b" would be
// read as key a, and the value "a\n[T]" would end its line early and open a section T.
const RejectCase kRejectCases[] = {
    {"EmptySection", "", "k", "v"},
    {"BracketInSection", "S]x", "k", "v"},
    {"BlankAroundSection", " S", "k", "v"},
    {"LineBreakInSection", "S\n", "k", "v"},
    {"EmptyKey", "S", "", "v"},
    {"EqualsInKey", "S", "a=b", "v"},
    {"KeyLikeSection", "S", "[k", "v"},
    {"KeyLikeSemicolonComment", "S", ";k", "v"},
    {"KeyLikeHashComment", "S", "#k", "v"},
    {"BlankAroundKey", "S", "k ", "v"},
    {"LineFeedInValue", "S", "k", "a\n[T]"},
    {"CarriageReturnInValue", "S", "k", "a\rb"},
    {"NulInValue", "S", "k", std::string("a\0b", 3)},
};

INSTANTIATE_TEST_SUITE_P(Syntax, RejectTest, ::testing::ValuesIn(kRejectCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace profile
