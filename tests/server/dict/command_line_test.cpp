// Command lines cut into words as the DICT grammar reads them, and words quoted back.
#include "server/dict/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace websterd {
namespace {

// One line to cut and the outcome expected of it; the name only labels a failure.
struct SplitCase {
    const char* name;
    // A std::string, not a C string, so that a line can hold a NUL: that case passes its length,
    // 13, or the text would end at "a".
    std::string line;
    // No value means the line cannot be read; an empty list means it was read and holds no words,
    // as with blanks only.
    std::optional<std::vector<std::string>> parts;
};

TEST(CommandLineTest, SplitsAsTheGrammarReads) {
    using Parts = std::vector<std::string>;
    // In the control character case the literal is split before "b", since \x takes every hex
    // digit after it and would read \x01b as one character.
    const SplitCase cases[] = {
        // Plain words, separated by any run of blanks and tabs.
        {"one word", "STATUS", Parts{"STATUS"}},
        {"three words", "DEFINE wn cat", Parts{"DEFINE", "wn", "cat"}},
        {"runs of blanks and tabs", " \tMATCH  *\t\tprefix   ca ",
         Parts{"MATCH", "*", "prefix", "ca"}},
        {"blanks only", "  \t ", Parts{}},
        {"nothing", "", Parts{}},
        // Quoted strings hold blanks; a word may join atoms and strings.
        {"double quotes", "DEFINE * \"ice cream\"", Parts{"DEFINE", "*", "ice cream"}},
        {"single quotes", "DEFINE * 'ice cream'", Parts{"DEFINE", "*", "ice cream"}},
        {"each quote inside the other", "D \"it's\" 'say \"hi\"'",
         Parts{"D", "it's", "say \"hi\""}},
        {"joined pieces", "D ice\" \"'cream'", Parts{"D", "ice cream"}},
        {"empty string", "DEFINE wn \"\"", Parts{"DEFINE", "wn", ""}},
        {"escaped blank", "DEFINE wn ice\\ cream", Parts{"DEFINE", "wn", "ice cream"}},
        {"escaped quote in a string", "D \"a\\\"b\"", Parts{"D", "a\"b"}},
        {"escaped backslash", "D a\\\\b", Parts{"D", "a\\b"}},
        {"tab in a string", "D \"a\tb\"", Parts{"D", "a\tb"}},
        {"UTF-8 kept", "D caf\xC3\xA9", Parts{"D", "caf\xC3\xA9"}},
        // Lines that cannot be read.
        {"open double quote", "DEFINE wn \"ice cream", std::nullopt},
        {"open single quote", "DEFINE wn 'ice", std::nullopt},
        {"backslash at the end", "DEFINE wn ice\\", std::nullopt},
        {"control character",
         std::string("DEFINE wn a\x01"
                     "b"),
         std::nullopt},
        {"NUL", std::string("DEFINE wn a\0b", 13), std::nullopt},
        {"DEL in a string", "D \"a\x7F\"", std::nullopt},
        {"escaped control", std::string("D a\\\x02"), std::nullopt},
    };
    for (const SplitCase& test : cases) {
        EXPECT_EQ(SplitCommandLine(test.line), test.parts) << test.name;
    }
}

TEST(CommandLineTest, QuotesSoThatTheWordReadsBack) {
    // Each word but "cat" would break if written bare: a blank cuts it, a quote opens a string, a
    // backslash escapes what follows, and an empty word vanishes.
    const std::string words[] = {"cat", "ice cream", "say \"hi\"", "a\\b", "", "it's"};
    for (const std::string& word : words) {
        std::string line = "D ";
        AppendQuoted(word, line);
        EXPECT_EQ(SplitCommandLine(line), (std::vector<std::string>{"D", word})) << line;
    }
    // Reading back would accept other ways of quoting, so this pins the exact form: double quotes
    // around, and a backslash before each inner double quote and backslash.
    std::string quoted;
    AppendQuoted("say \"hi\" \\o/", quoted);
    EXPECT_EQ(quoted, "\"say \\\"hi\\\" \\\\o/\"");
}

}  // namespace
}  // namespace websterd
