// Pattern matching, and the order and bounds of the searches over a dictionary.
#include "server/databases/word_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "server/databases/word_pattern.h"
#include "server/text/headword_fold.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/tiny_dictionary.h"

namespace websterd {
namespace {

// Whether word, as a whole, matches pattern, case ignored, as the searches try each headword.
bool MatchesPattern(std::string_view pattern, std::string_view word) {
    uint64_t steps = 0;
    return WordPattern(Fold(pattern)).Matches(Fold(word), steps);
}

TEST(PatternTest, StarsAndQuestionMarksMatchWholeWordsCaseBlind) {
    struct Case {
        const char* pattern;
        const char* word;
        bool matches;
    };
    const Case cases[] = {
        {"*", "", true},
        {"*", "anything", true},
        {"?", "", false},
        {"?", "a", true},
        {"?", "ab", false},
        {"a*", "a", true},
        {"a*", "ba", false},
        {"*a", "ba", true},
        {"*a", "ab", false},
        {"A?C", "abc", true},
        {"a?c", "ABC", true},
        {"a?c", "abcd", false},
        {"a*b*c", "axxbyyc", true},
        {"a*b*c", "axxbyy", false},
        {"*ab*ab*", "xabyab", true},
        {"*ab*ab*", "xaby", false},
        {"**a**", "a", true},
        {"*?*", "", false},
        {"ice*", "ice cream", true},
        {"* *", "ice cream", true},
        {"* *", "icecream", false},
        {"a*aab", "aaaaaaaaaaaaaab", true},
        {"a*aab", "aaaaaaaaaaaaaaa", false},
        // Runs of stars count as one, and a '?' between them still needs its character.
        {"a***b", "ab", true},
        {"a**?**b", "ab", false},
        {"a**?**b", "axb", true},
        {"*?*?*", "a", false},
        {"*?*?*", "ab", true},
        // The start and the end may not share characters of the word.
        {"ab*ba", "aba", false},
        {"ab*ba", "abba", true},
        {"a*a", "a", false},
        // A middle piece found at its first place must leave room for the end.
        {"*ab*b", "abab", true},
        {"*ab*b", "ab", false},
        {"*a?c*d", "xabcabcd", true},
        {"*a?c*d", "xabcd", true},
        {"*a?c*d", "xacd", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchesPattern(c.pattern, c.word), c.matches) << c.pattern << " ~ " << c.word;
    }
    EXPECT_TRUE(IsPattern("a*"));
    EXPECT_TRUE(IsPattern("?"));
    EXPECT_FALSE(IsPattern("plain word"));
}

TEST(PatternTest, CompiledPatternKnowsWhatEveryMatchBeginsAndEndsWith) {
    struct Case {
        const char* pattern;
        const char* prefix;
        const char* suffix;
        size_t shortest;
    };
    const Case cases[] = {
        {"abc", "abc", "abc", 3}, {"ab?d", "ab", "d", 4},     {"ab*", "ab", "", 2},
        {"*ness", "", "ness", 4}, {"un***ly", "un", "ly", 4}, {"?*?", "", "", 2},
        {"a?b*c?d", "a", "d", 6}, {"*", "", "", 0},
    };
    for (const Case& c : cases) {
        const WordPattern pattern(c.pattern);
        EXPECT_EQ(pattern.LiteralPrefix(), c.prefix) << c.pattern;
        EXPECT_EQ(pattern.LiteralSuffix(), c.suffix) << c.pattern;
        EXPECT_EQ(pattern.ShortestMatch(), c.shortest) << c.pattern;
    }
}

class WordSearchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The database's own entries, which are never offered, sort among listed headwords.
        std::vector<lexidor::test_support::TinyEntry> entries = {{"00-database-url", "url"},
                                                                 {"00-database-short", "short"},
                                                                 {"00 x", "text"},
                                                                 {"000", "text"},
                                                                 {"00zz", "text"}};
        for (int i = 0; i < 600; ++i) {
            entries.push_back({"w" + std::to_string(1000 + i), "text"});
        }
        for (const char* word : {"bat", "Bet", "bit", "but", "bot", "byte", "bate"}) {
            entries.push_back({word, "text"});
        }
        const auto base = lexidor::test_support::WriteTinyDictionary(
            scratch_.Path(), "words", entries, lexidor::test_support::DataFormat::kPlain);
        std::string error;
        dictionary_ = Dictionary::Load(base.string(), error);
        ASSERT_NE(dictionary_, nullptr) << error;
    }

    std::vector<std::string> Words(const std::vector<size_t>& numbers) const {
        std::vector<std::string> words;
        for (const size_t number : numbers) {
            words.emplace_back(dictionary_->Word(number));
        }
        return words;
    }

    lexidor::test_support::ScratchFolder scratch_;
    std::unique_ptr<Dictionary> dictionary_;
};

TEST_F(WordSearchTest, ListsStopAtTheirLimitInOrder) {
    const auto endings = FindEndings(*dictionary_, "W", 500);
    ASSERT_EQ(endings.size(), 500u);
    EXPECT_EQ(dictionary_->Word(endings.front()), "w1000");
    EXPECT_EQ(dictionary_->Word(endings.back()), "w1499");
    EXPECT_EQ(FindPatternMatches(*dictionary_, "w1*", 500).size(), 500u);
    EXPECT_EQ(Words(FindPatternMatches(*dictionary_, "w15?9", 500)),
              (std::vector<std::string>{"w1509", "w1519", "w1529", "w1539", "w1549", "w1559",
                                        "w1569", "w1579", "w1589", "w1599"}));
    EXPECT_EQ(Words(FindEndings(*dictionary_, "b", 3)),
              (std::vector<std::string>{"bat", "bate", "Bet"}));
}

TEST_F(WordSearchTest, SuggestionsComeNearestFirstAndStopAtTheLimit) {
    EXPECT_EQ(Words(SuggestSpellings(*dictionary_, "BTA", 20)),
              (std::vector<std::string>{"bat", "bate", "Bet", "bit", "bot", "but", "byte"}));
    EXPECT_EQ(Words(SuggestSpellings(*dictionary_, "bet", 20)),
              (std::vector<std::string>{"Bet", "bat", "bit", "bot", "but", "bate", "byte"}));
    EXPECT_EQ(Words(SuggestSpellings(*dictionary_, "bet", 3)),
              (std::vector<std::string>{"Bet", "bat", "bit"}));
    EXPECT_EQ(SuggestSpellings(*dictionary_, "w100", 20).size(), 20u);
    EXPECT_TRUE(SuggestSpellings(*dictionary_, "00-database-ur", 20).empty());
}

TEST_F(WordSearchTest, SearchesOverTheirBudgetStopWithTheFirstOfWhatTheyWouldFind) {
    // One w-word in ten has 9 before its last digit: matches all along the table, found by a
    // walk over the headwords that begin with "w1".
    const std::vector<size_t> all = FindPatternMatches(*dictionary_, "w1*9?", 500, UINT64_MAX);
    ASSERT_EQ(all.size(), 60u);
    for (const uint64_t budget : {uint64_t{0}, uint64_t{100}, uint64_t{600}}) {
        const std::vector<size_t> some = FindPatternMatches(*dictionary_, "w1*9?", 500, budget);
        ASSERT_LT(some.size(), all.size()) << budget;
        EXPECT_TRUE(std::equal(some.begin(), some.end(), all.begin())) << budget;
    }
    // A pattern no headword can match costs its budget and is answered with nothing.
    EXPECT_TRUE(FindPatternMatches(*dictionary_, "*|", 500, 50).empty());

    const std::vector<size_t> near = SuggestSpellings(*dictionary_, "w1555", 20, UINT64_MAX);
    ASSERT_EQ(near.size(), 20u);
    const std::vector<size_t> fewer = SuggestSpellings(*dictionary_, "w1555", 20, 30);
    EXPECT_LT(fewer.size(), near.size());
}

TEST_F(WordSearchTest, PatternsWithALiteralEndAreAnsweredFromTheWordsEndingSo) {
    // Each pattern's matches, in word order and at most the limit, as a walk over every
    // headword finds them: the words ending in the literal end come out of the index in
    // another order.
    const auto walked = [&](std::string_view pattern, size_t limit) {
        std::vector<size_t> matches;
        for (size_t word = 0; word < dictionary_->WordCount() && matches.size() < limit; ++word) {
            if (dictionary_->IsListed(word) && MatchesPattern(pattern, dictionary_->Word(word))) {
                matches.push_back(word);
            }
        }
        return matches;
    };
    struct Case {
        const char* pattern;
        size_t limit;
        size_t count;
    };
    const Case cases[] = {
        {"*9", 500, 60},   {"*9", 7, 7},     {"*99", 500, 6}, {"*T", 500, 5},
        {"*t", 500, 5},    {"b*t", 500, 5},  {"??t", 500, 5}, {"*a?e", 500, 1},
        {"*e*e", 500, 0},  {"*url", 500, 0},  // the database's own entry is never offered
        {"*1?9", 500, 10}, {"w*0", 3, 3},
    };
    for (const Case& c : cases) {
        const std::vector<size_t> found = FindPatternMatches(*dictionary_, c.pattern, c.limit);
        EXPECT_EQ(found.size(), c.count) << c.pattern;
        EXPECT_EQ(found, walked(c.pattern, c.limit)) << c.pattern;
    }

    // Over its budget, the search keeps real matches, in word order.
    const std::vector<size_t> some = FindPatternMatches(*dictionary_, "*9", 500, 20);
    EXPECT_LT(some.size(), 60u);
    EXPECT_TRUE(std::is_sorted(some.begin(), some.end()));
    for (const size_t word : some) {
        EXPECT_TRUE(MatchesPattern("*9", dictionary_->Word(word))) << dictionary_->Word(word);
    }
}

// Headwords written with an apostrophe for an accent, as GCIDE's index writes them, are found
// the way a person types them, by every search.
TEST(FoldedSearchTest, AccentedHeadwordsAreFoundAsTyped) {
    lexidor::test_support::ScratchFolder scratch;
    std::vector<lexidor::test_support::TinyEntry> entries;
    for (const char* word :
         {"Caf'e", "caf'e latte", "Cafeneh", "Naivet'e", "naive", "Abb'e", "Adam's apple", "Cab"}) {
        entries.push_back({word, "text"});
    }
    const auto base = lexidor::test_support::WriteTinyDictionary(
        scratch.Path(), "accents", entries, lexidor::test_support::DataFormat::kPlain);
    std::string error;
    const auto dictionary = Dictionary::Load(base.string(), error);
    ASSERT_NE(dictionary, nullptr) << error;
    const auto words = [&](const std::vector<size_t>& numbers) {
        std::vector<std::string> spelled;
        for (const size_t number : numbers) {
            spelled.emplace_back(dictionary->Word(number));
        }
        return spelled;
    };
    using Words = std::vector<std::string>;

    for (const char* typed : {"cafe", "CAFE", "Caf'e", "caf'E"}) {
        const auto found = dictionary->Find(typed);
        ASSERT_TRUE(found.has_value()) << typed;
        EXPECT_EQ(dictionary->Word(*found), "Caf'e") << typed;
    }
    EXPECT_EQ(words({*dictionary->Find("adams apple")}), Words{"Adam's apple"});
    EXPECT_EQ(words({*dictionary->Find("naivete")}), Words{"Naivet'e"});

    EXPECT_EQ(words(SuggestSpellings(*dictionary, "cafw", 20)), (Words{"Caf'e", "Cab"}));
    EXPECT_EQ(words(SuggestSpellings(*dictionary, "naivte", 20)), (Words{"naive", "Naivet'e"}));

    EXPECT_EQ(words(FindEndings(*dictionary, "CAFE", 500)),
              (Words{"Caf'e", "caf'e latte", "Cafeneh"}));
    EXPECT_EQ(words(FindEndings(*dictionary, "caf'e ", 500)), Words{"caf'e latte"});

    EXPECT_EQ(words(FindPatternMatches(*dictionary, "caf?", 500)), Words{"Caf'e"});
    EXPECT_EQ(words(FindPatternMatches(*dictionary, "*t'e", 500)),
              (Words{"caf'e latte", "Naivet'e"}));

    const Completion shared = Complete(*dictionary, "caf");
    EXPECT_EQ(shared.kind, Completion::Kind::kCompleted);
    EXPECT_EQ(shared.word, "Caf'e");  // what "cafe", "cafe latte" and "cafeneh" share
    const Completion one = Complete(*dictionary, "NAIVET");
    EXPECT_EQ(one.kind, Completion::Kind::kCompleted);
    EXPECT_EQ(one.word, "Naivet'e");
    const Completion blank = Complete(*dictionary, "adam");
    EXPECT_EQ(blank.word, "Adam's apple");
}

TEST_F(WordSearchTest, CompletionCountsOnlyListedHeadwordsWhereverTheOthersSort) {
    using Kind = Completion::Kind;
    struct Case {
        const char* prefix;
        Kind kind;
        const char* word;
        size_t count;
    };
    const Case cases[] = {
        {"00", Kind::kAmbiguous, "", 3},  // "00 x", "000", "00zz" around the two not listed
        {"00-", Kind::kNoMatch, "", 0},   // only entries that are not listed
        {"00 ", Kind::kCompleted, "00 x", 0},    {"w", Kind::kCompleted, "w1", 0},
        {"w1", Kind::kAmbiguous, "", 600},       {"W159", Kind::kAmbiguous, "", 10},
        {"w1599", Kind::kCompleted, "w1599", 0},
    };
    for (const Case& c : cases) {
        const Completion completion = Complete(*dictionary_, c.prefix);
        EXPECT_EQ(completion.kind, c.kind) << c.prefix;
        if (c.kind == Kind::kCompleted) {
            EXPECT_EQ(completion.word, c.word) << c.prefix;
        } else {
            EXPECT_EQ(completion.matchCount, c.count) << c.prefix;
        }
    }
}

TEST(PatternBudgetTest, AFewCostlyWordsThatEndAlikeStillStopAtTheBudget) {
    // Ten long words ending in "bx", each costing a pattern that looks for "a...ab" in them
    // some thousands of steps, among enough short words that trying the ten looks cheap.
    lexidor::test_support::ScratchFolder scratch;
    std::vector<lexidor::test_support::TinyEntry> entries;
    for (char first = 'c'; first < 'c' + 10; ++first) {
        entries.push_back({first + std::string(180, 'a') + "bx", "text"});
    }
    for (int i = 0; i < 200; ++i) {
        entries.push_back({"w" + std::to_string(1000 + i), "text"});
    }
    const auto base = lexidor::test_support::WriteTinyDictionary(
        scratch.Path(), "long", entries, lexidor::test_support::DataFormat::kPlain);
    std::string error;
    const auto dictionary = Dictionary::Load(base.string(), error);
    ASSERT_NE(dictionary, nullptr) << error;
    const std::string pattern = "*" + std::string(20, 'a') + "b*x";
    EXPECT_EQ(FindPatternMatches(*dictionary, pattern, 500, UINT64_MAX).size(), 10u);
    const std::vector<size_t> some = FindPatternMatches(*dictionary, pattern, 500, 5000);
    EXPECT_GE(some.size(), 1u);
    EXPECT_LT(some.size(), 10u);
}

}  // namespace
}  // namespace websterd
