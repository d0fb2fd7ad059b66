// POSIX expressions, basic and extended, written in RE2's syntax, and those it cannot express.
#include "server/dict/regex_translation.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace websterd {
namespace {

struct TranslationCase {
    const char* name;
    const char* expression;
    std::optional<std::string> basic;
    std::optional<std::string> extended;
};

TEST(RegexTranslationTest, WritesPosixInRe2Syntax) {
    const std::nullopt_t refused = std::nullopt;
    const TranslationCase cases[] = {
        {"plain letters", "cat", "cat", "cat"},
        {"anchors and classes", "^c[aeiou]t$", "^c[aeiou]t$", "^c[aeiou]t$"},
        // Grouping and repeats: escaped in basic, bare in extended.
        {"escaped group", "\\(ab\\)*", "(ab)*", "\\(ab\\)*"},
        {"bare group", "(ab)+", "\\(ab\\)\\+", "(ab)+"},
        {"escaped interval", "a\\{2,3\\}", "a{2,3}", "a\\{2,3\\}"},
        {"bare interval", "a{2}", "a\\{2\\}", "a{2}"},
        {"alternation", "cat|dog", "cat\\|dog", "cat|dog"},
        {"GNU alternation in basic", "cat\\|dog", "cat|dog", "cat\\|dog"},
        {"GNU optional in basic", "colou\\?r", "colou?r", "colou\\?r"},
        // A star with nothing before it, and anchors that do not stand where they anchor, are
        // characters in basic syntax.
        {"leading star", "*a", "\\*a", "*a"},
        {"star after an anchor", "^*a", "^\\*a", "^*a"},
        {"star after a group opens", "\\(*a\\)", "(\\*a)", "\\(*a\\)"},
        {"caret inside", "a^b", "a\\^b", "a^b"},
        {"dollar inside", "a$b", "a\\$b", "a$b"},
        {"dollar before a group closes", "\\(a$\\)", "(a$)", "\\(a$\\)"},
        // Escaped punctuation is the character.
        {"escaped period", "a\\.b", "a\\.b", "a\\.b"},
        // Brackets: a backslash is a member, ']' first is one too, named classes are kept.
        {"backslash in brackets", "[\\]", "[\\\\]", "[\\\\]"},
        {"bracket first", "[]a]", "[\\]a]", "[\\]a]"},
        {"negated bracket first", "[^]a]", "[^\\]a]", "[^\\]a]"},
        {"named class", "[[:alpha:]-]", "[[:alpha:]-]", "[[:alpha:]-]"},
        {"bracket as a member", "[a[b]", "[a\\[b]", "[a\\[b]"},
        // What RE2 cannot express, or POSIX leaves undefined.
        {"back-reference", "\\(a\\)\\1", refused, refused},
        {"escaped letter", "\\w", refused, refused},
        {"escaped byte past ASCII", "\\\xC3\xA9", refused, refused},
        {"equivalence class", "[[=a=]]", refused, refused},
        {"collating symbol", "[[.a.]]", refused, refused},
        {"open bracket", "[ab", refused, refused},
        {"open named class", "[[:alpha]", refused, refused},
        {"backslash at the end", "ab\\", refused, refused},
    };
    for (const TranslationCase& test : cases) {
        EXPECT_EQ(TranslateToRe2(test.expression, RegexSyntax::kBasic), test.basic)
            << test.name << " (basic)";
        EXPECT_EQ(TranslateToRe2(test.expression, RegexSyntax::kExtended), test.extended)
            << test.name << " (extended)";
    }
}

}  // namespace
}  // namespace websterd
