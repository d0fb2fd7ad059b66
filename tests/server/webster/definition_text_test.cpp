// Cross references and text lines of a definition, and how lines are framed on the wire.
#include "server/webster/definition_text.h"

#include <gtest/gtest.h>

#include "server/webster/reply_lines.h"

namespace websterd {
namespace {

// The views borrow the strings in entries, which live until the call is over.
DefinitionText Make(std::string_view headword, const std::vector<std::string>& entries) {
    const std::vector<std::string_view> texts(entries.begin(), entries.end());
    return MakeDefinitionText(headword, texts, Markup::kPlain);
}

using Words = std::vector<std::string>;

// Each line is ended, not separated, by a newline, so "a\n\nb\n" gives "a", "" and "b" with no
// empty line after the last.
Words LinesOf(const DefinitionText& definition) {
    Words lines;
    std::string_view text = definition.text;
    EXPECT_TRUE(text.empty() || text.back() == '\n') << text;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        lines.emplace_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    return lines;
}

TEST(DefinitionTextTest, CrossReferencesAndTheirBraces) {
    struct Case {
        const char* name;
        std::string entry;
        Words references;
        Words lines;
    };
    // References are compared folded but keep their first spelling: "{b} {a} {B}" gives b and a. A
    // run of blanks or a line break inside braces becomes one blank in the reference, while the
    // text keeps its layout. In "{a {b} c}" the second opening brace starts the reference over, so
    // only b counts. A reference of 256 bytes is left out of the list but stays in the text.
    const Case cases[] = {
        {"in order, each once", "{b} {a} {B} {c}", {"b", "a", "c"}, {"b a B c"}},
        {"never the word itself", "{Word} {other} {WORD}", {"other"}, {"Word other WORD"}},
        {"over a line break", "see {hot\n   water}.", {"hot water"}, {"see hot", "   water."}},
        {"blanks inside", "{  ice \t cream }", {"ice cream"}, {"  ice \t cream "}},
        {"empty", "{} { }", {}, {"  "}},
        {"unclosed", "a {b c", {}, {"a b c"}},
        {"stray closing", "a} b", {}, {"a b"}},
        {"opened again", "{a {b} c}", {"b"}, {"a b c"}},
        {"made 7-bit", "{caf\xC3\xA9}", {"cafe"}, {"cafe"}},
        {"too long for a word line",
         "{" + std::string(256, 'x') + "} {y}",
         {"y"},
         {std::string(256, 'x') + " y"}},
    };
    for (const Case& c : cases) {
        const DefinitionText definition = Make("word", {c.entry});
        EXPECT_EQ(definition.crossReferences, c.references) << c.name;
        EXPECT_EQ(LinesOf(definition), c.lines) << c.name;
    }
}

// Carriage returns and the newlines at an entry's end are dropped before the entries are joined.
// The second entry is then empty and adds neither text nor a separator, so one empty line stands
// between "first" and "second", not two. Blanks at the start of a line are kept.
TEST(DefinitionTextTest, EntriesAreSeparatedByOneEmptyLineAndTrimmedAtTheEnd) {
    const DefinitionText definition =
        Make("word", {"first\r\n\r\n", "\n", "second\n  {x}\n\n\n", "third"});
    EXPECT_EQ(LinesOf(definition), (Words{"first", "", "second", "  x", "", "third"}));
    EXPECT_EQ(definition.crossReferences, Words{"x"});
}

// The limit runs over all entries together: 30 references from the first fill places 0 to 29, and
// the second gives only b0 to b19 before the fiftieth is reached.
TEST(DefinitionTextTest, CrossReferencesStopAtFiftyOverAllEntries) {
    std::string first;
    std::string second;
    for (int i = 0; i < 30; ++i) {
        first += "{a" + std::to_string(i) + "}";
        second += "{b" + std::to_string(i) + "}";
    }
    const DefinitionText definition = Make("word", {first, second});
    ASSERT_EQ(definition.crossReferences.size(), kMaxCrossReferences);
    EXPECT_EQ(definition.crossReferences[29], "a29");
    EXPECT_EQ(definition.crossReferences[30], "b0");
    EXPECT_EQ(definition.crossReferences[49], "b19");
}

// A line holds at most 500 bytes before its CR LF. The blank at which it is cut is dropped, and it
// may stand at byte 500 itself, just past a full line. A blank at the very start is no place to
// cut, since it would leave an empty line, so " " followed by 500 letters is cut after 500 bytes
// instead.
TEST(ReplyLinesTest, LongLinesAreCutAtTheLastBlankThatFits) {
    struct Case {
        const char* name;
        std::string text;
        std::string wire;
    };
    const std::string a499(499, 'a');
    const std::string a500(500, 'a');
    const Case cases[] = {
        {"empty", "", "\r\n"},
        {"exactly 500", a500, a500 + "\r\n"},
        {"501, no blank", a500 + "b", a500 + "\r\nb\r\n"},
        {"blank at 500", a500 + " b", a500 + "\r\nb\r\n"},
        {"blank at 499", a499 + " bb", a499 + "\r\nbb\r\n"},
        {"blank only at the start", " " + a500, " " + a499 + "\r\na\r\n"},
        {"blanks kept inside", "x " + a499, "x\r\n" + a499 + "\r\n"},
    };
    for (const Case& c : cases) {
        std::string reply;
        AppendTextLine(reply, c.text);
        EXPECT_EQ(reply, c.wire) << c.name;
    }
    std::string reply;
    // A word line is the number, a blank and the word. The reply ends in a single 0x80 byte with
    // no CR LF after it.
    AppendWordLine(reply, 12, "ice cream");
    AppendEndOfReply(reply);
    EXPECT_EQ(reply, "12 ice cream\r\n\x80");
}

}  // namespace
}  // namespace websterd
