// Every strategy over a tiny dictionary, the Soundex codes, and the bound on the work of a
// search: the costliest regular expressions found, over a dictionary of long headwords, read no
// more headwords than the budget pays for.
#include "server/dict/match_strategies.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"
#include "tests/support/tiny_dictionary.h"

namespace websterd {
namespace {

using lexidor::test_support::DataFormat;
using lexidor::test_support::ScratchFolder;
using lexidor::test_support::TinyEntry;
using lexidor::test_support::WriteTinyDictionary;

// Turns bare headwords into entries whose text is the headword itself. The database's own entry
// goes in first, so the searches always have one that they must pass over: {"cat"} becomes two
// entries, of which only cat may be found.
std::vector<TinyEntry> Entries(const std::vector<std::string>& headwords) {
    std::vector<TinyEntry> entries = {{"00-database-info", "About.\n"}};
    for (const std::string& headword : headwords) {
        entries.push_back({headword, headword + "\n"});
    }
    return entries;
}

class MatchStrategiesTest : public ::testing::Test {
  protected:
    std::unique_ptr<Dictionary> Load(const std::vector<std::string>& headwords) {
        // The counter gives each dictionary its own base name, words0 and then words1, so that a
        // second Load in one test does not write over the files of the first.
        const auto path = WriteTinyDictionary(scratch_.Path(), "words" + std::to_string(loaded_++),
                                              Entries(headwords), DataFormat::kPlain);
        std::string error;
        auto dictionary = Dictionary::Load(path.string(), error);
        // The error is reported without ending the test here, as a function that returns a value
        // cannot use ASSERT.
        EXPECT_NE(dictionary, nullptr) << error;
        return dictionary;
    }

    ScratchFolder scratch_;
    int loaded_ = 0;
};

// Find gives positions in the dictionary; this turns them into words of their own, which the
// caller may sort. They are the folded forms, so Cat reads as cat.
std::vector<std::string> Words(const Dictionary& dictionary, const std::vector<size_t>& found) {
    std::vector<std::string> words;
    for (const size_t word : found) {
        words.emplace_back(dictionary.Word(word));
    }
    return words;
}

// The order of the matches is free, since both sides are sorted before they are compared.
struct StrategyCase {
    const char* strategy;
    const char* word;
    std::vector<std::string> matches;
};

TEST_F(MatchStrategiesTest, EachStrategyFindsItsHeadwords) {
    // cat and Cat fold to one headword, so cat is expected once in each list. The accented word is
    // stored as cafe, and is found by its accented spelling.
    const auto dictionary = Load(
        {"cat",      "Cat",         "catalog", "cat nap", "bobcat", "wild cat", "the cat sat",
         "scatter",  "concatenate", "kat",     "coat",    "act",    "dog",      "ice cream",
         "ice-cold", "robert",      "rupert",  "rubin",   "a.b",    "a+b",      "caf\xC3\xA9"});
    using Words_ = std::vector<std::string>;
    // Two spaces do not match one. A hyphen parts words as a space does, so word finds cold in
    // ice-cold. For lev, cot is one change from cat and one insertion from coat, and dgo reaches
    // dog by a swap of neighbours, which counts as one edit. In re, a+b means a run of a and then
    // b, which no headword has; in regexp the plus is a plain character, so the headword a+b is
    // found.
    const StrategyCase cases[] = {
        {"exact", "CAT", Words_{"cat"}},
        {"exact", "ice  cream", Words_{}},
        {"exact", "caf\xC3\xA9", Words_{"cafe"}},
        {"exact", "00-database-info", Words_{}},  // never offered
        {"prefix", "cat", Words_{"cat", "cat nap", "catalog"}},
        {"prefix", "ICE", Words_{"ice cream", "ice-cold"}},
        {"prefix", "00", Words_{}},
        {"suffix", "cat", Words_{"bobcat", "cat", "wild cat"}},
        {"substring", "cat",
         Words_{"bobcat", "cat", "cat nap", "catalog", "concatenate", "scatter", "the cat sat",
                "wild cat"}},
        {"word", "cat", Words_{"cat", "cat nap", "the cat sat", "wild cat"}},
        {"word", "cold", Words_{"ice-cold"}},
        {"first", "cat", Words_{"cat", "cat nap"}},
        {"first", "ice", Words_{"ice cream", "ice-cold"}},
        {"last", "cat", Words_{"cat", "wild cat"}},
        {"soundex", "rupurt", Words_{"robert", "rupert"}},
        {"lev", "cot", Words_{"coat", "cat"}},
        {".", "cot", Words_{"coat", "cat"}},
        {"LEV", "dgo", Words_{"dog"}},
        {"re", "^c.t$", Words_{"cat"}},
        {"re", "^(bob|wild )cat", Words_{"bobcat", "wild cat"}},
        {"re", "a\\.b", Words_{"a.b"}},
        {"re", "a+b", Words_{}},
        {"re", "^CAT", Words_{"cat", "cat nap", "catalog"}},
        {"regexp", "a+b", Words_{"a+b"}},
        {"regexp", "^c\\(at\\)\\{1\\}$", Words_{"cat"}},
        {"regexp", "t$",
         Words_{"act", "bobcat", "cat", "coat", "kat", "robert", "rupert", "the cat sat",
                "wild cat"}},
        // Expressions that cannot be used find nothing.
        {"re", "(", Words_{}},
        {"regexp", "\\(a\\)\\1", Words_{}},
    };
    for (const StrategyCase& test : cases) {
        const Strategy* strategy = FindStrategy(test.strategy);
        // Fatal, because the strategy is dereferenced on the next line.
        ASSERT_NE(strategy, nullptr) << test.strategy;
        const auto matcher = HeadwordMatcher::Make(strategy->kind, test.word);
        std::vector<size_t> found;
        // Find lowers this count as it works, so each case starts with a full budget.
        uint64_t stepsLeft = kMatchStepBudget;
        // Make gives null for an expression that cannot be used; found then stays empty, which is
        // what those cases expect.
        if (matcher != nullptr) {
            // The limit of 100 is above the 21 headwords given, so it cannot shorten a list.
            matcher->Find(*dictionary, 100, stepsLeft, found);
        }
        auto words = Words(*dictionary, found);
        // lev comes in word order, which is folded order; the table is written sorted.
        std::sort(words.begin(), words.end());
        auto expected = test.matches;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(words, expected) << test.strategy << " " << test.word;
    }
    // An unknown name and an empty one give null; the default strategy has to be asked for as ".".
    EXPECT_EQ(FindStrategy("nprefix"), nullptr);
    EXPECT_EQ(FindStrategy(""), nullptr);
}

TEST_F(MatchStrategiesTest, ListsStopAtTheLimit) {
    const auto dictionary = Load({"aa", "ab", "ac", "ad", "ae"});
    for (const char* strategy : {"prefix", "substring", "re", "suffix"}) {
        // The word is chosen so that all five headwords match: the empty word for substring and
        // suffix, and "a", which opens each of them, for prefix and re. Five matches against a
        // limit of 3 show that the search stops.
        const auto matcher =
            HeadwordMatcher::Make(FindStrategy(strategy)->kind, strategy[0] == 's' ? "" : "a");
        std::vector<size_t> found;
        uint64_t stepsLeft = kMatchStepBudget;
        matcher->Find(*dictionary, 3, stepsLeft, found);
        EXPECT_EQ(found.size(), 3u) << strategy;
    }
}

TEST(SoundexTest, CodesAsTheAlgorithmHasThem) {
    // A code is the first letter and three digits, filled with zeros: a gives a000. Neighbours
    // with the same digit count once, also across an h, so the s and c of ashcraft give one 2. A
    // vowel between them makes them count twice, as in tymczak, where cz gives 2 and k another 2.
    // The first letter takes part as well: the f of pfister shares the p's digit and is dropped.
    // Text without letters has an empty code.
    const std::pair<const char*, const char*> codes[] = {
        {"robert", "r163"},   {"rupert", "r163"},
        {"rubin", "r150"},    {"ashcraft", "a261"},
        {"tymczak", "t522"},  {"pfister", "p236"},
        {"a", "a000"},        {"ice cream", "i226"},
        {"123", ""},          {"", ""},
        {"honeyman", "h555"},
    };
    for (const auto& [word, code] : codes) {
        EXPECT_EQ(SoundexCode(word), code) << word;
    }
}

// The costliest expressions an attacker would send, each over a dictionary of many long
// headwords that they nearly match: every one is compiled (or refused), and none reads more
// headwords than the budget pays for, one step a headword and one a character.
TEST_F(MatchStrategiesTest, CostliestExpressionsStayWithinTheBudget) {
    std::vector<std::string> headwords;
    constexpr size_t kLength = 60;
    // The numbers run from 1000 to 4999, always four digits, so the words stay 60 characters long
    // and are all different: 56 times a, then the number.
    for (size_t i = 0; i < 4000; ++i) {
        std::string word(kLength, 'a');
        word.replace(kLength - 4, 4, std::to_string(1000 + i));
        headwords.push_back(word);
    }
    const auto dictionary = Load(headwords);
    const char* expressions[] = {
        "(a*)*b",      "(a|aa)*c", "(a+a+)+y",  "^(a?){60}a{60}$",
        "(.*)*(.*)*z", "(a|a?)+$", "((a*)*)*x", "a*a*a*a*a*a*a*b",
        "(.*a){12}",   "(x+x+)+y", ".*.*.*.*=", "[a-z]*[0-9]*q",
    };
    // A headword costs 60 + 1 = 61 steps. The division rounds down, and the 1 added is for a last
    // headword begun with fewer steps left than it costs.
    const uint64_t mostHeadwords = kMatchStepBudget / (kLength + 1) + 1;
    for (const char* expression : expressions) {
        // The same text means different things in the two syntaxes: parentheses and a plus are
        // plain characters in the basic one.
        for (const char* strategy : {"re", "regexp"}) {
            const auto matcher = HeadwordMatcher::Make(FindStrategy(strategy)->kind, expression);
            if (matcher == nullptr) {
                continue;  // refused: costs nothing
            }
            std::vector<size_t> found;
            uint64_t stepsLeft = kMatchStepBudget;
            // The limit is the whole list, so only the budget can end the search early.
            matcher->Find(*dictionary, headwords.size(), stepsLeft, found);
            EXPECT_LE(found.size(), mostHeadwords) << strategy << " " << expression;
        }
    }
    // One that would match every headword stops where the budget ends, with what it found.
    const auto everything = HeadwordMatcher::Make(StrategyKind::kExtendedRegex, "(a*)*");
    std::vector<size_t> found;
    uint64_t stepsLeft = kMatchStepBudget;
    everything->Find(*dictionary, headwords.size(), stepsLeft, found);
    // The budget must run out before the list does: all 4000 headwords would cost 4000 * 61 =
    // 244000 steps, so a budget of that size or more needs a longer list here.
    EXPECT_EQ(stepsLeft, 0u);
    EXPECT_EQ(found.size(), mostHeadwords);
    // An expression whose program would be large is refused rather than built.
    EXPECT_EQ(HeadwordMatcher::Make(StrategyKind::kExtendedRegex, "((a{1,100}){1,100}){1,100}"),
              nullptr);
}

}  // namespace
}  // namespace websterd
