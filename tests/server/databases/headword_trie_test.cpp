// The trie's search against the plain definition of the distance, over many words that lie
// close to one another, and a few named cases.
#include "server/databases/headword_trie.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>

namespace websterd {
namespace {

// Insertions, deletions, changes and swaps of neighbours, a swapped pair not edited again.
unsigned Distance(std::string_view a, std::string_view b) {
    // Cell d[i][j] holds the distance between the first i letters of a and the first j of b, hence
    // one more row and column for the empty beginnings.
    std::vector<std::vector<unsigned>> d(a.size() + 1, std::vector<unsigned>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) {
        for (size_t j = 0; j <= b.size(); ++j) {
            if (i == 0 || j == 0) {
                // One of the two is empty here, so the sum is the length of the other: that many
                // insertions or deletions.
                d[i][j] = static_cast<unsigned>(i + j);
                continue;
            }
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                                d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0u : 1u)});
            // The swap builds on the cell before both pairs, so neither letter can be edited
            // again: "teh" against "the" takes d[1][1] = 0 and gives 1, where two changes would
            // give 2. The test for i and j above 1 keeps the indexes in range.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

// Holds the word itself instead of its index, so that a failed comparison prints readable words
// with their edits.
struct Found {
    std::string word;
    unsigned edits;
    bool operator==(const Found&) const = default;
    friend void PrintTo(const Found& found, std::ostream* out) {
        *out << found.word << " (" << found.edits << ")";
    }
};

// A match names its word by index, so words must be the same list, in the same order, that the
// trie was built from.
std::vector<Found> Search(const HeadwordTrie& trie, const std::vector<std::string>& words,
                          std::string_view query, unsigned maxEdits) {
    std::vector<HeadwordTrie::Match> matches;
    trie.FindWithin(query, maxEdits, matches);
    std::vector<Found> found;
    for (const auto& match : matches) {
        found.push_back({words[match.word], match.edits});
    }
    return found;
}

// Keeps the order of words. The comparison with Search depends on that, as vectors are equal only
// if their elements stand in the same order.
std::vector<Found> BruteForce(const std::vector<std::string>& words, std::string_view query,
                              unsigned maxEdits) {
    std::vector<Found> found;
    for (const std::string& word : words) {
        const unsigned edits = Distance(word, query);
        if (edits <= maxEdits) {
            found.push_back({word, edits});
        }
    }
    return found;
}

// Sorts the caller's own vector and drops its duplicates, so that the indexes in later matches fit
// the list the caller still holds. Call it before drawing queries from words or searching.
HeadwordTrie Build(std::vector<std::string>& words) {
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    return HeadwordTrie::Build(std::vector<std::string_view>(words.begin(), words.end()));
}

TEST(HeadwordTrieTest, FindsExactlyTheWordsWithinReachInWordOrder) {
    // Words of a three-letter alphabet: short ones, prefixes of one another, and near misses
    // in every direction, as the table's band edges need.
    std::mt19937 random(7);
    std::vector<std::string> words;
    for (int i = 0; i < 3000; ++i) {
        // One to nine letters, so no word is empty.
        std::string word(1 + random() % 9, ' ');
        for (char& c : word) {
            c = static_cast<char>('a' + random() % 3);
        }
        words.push_back(word);
    }
    const HeadwordTrie trie = Build(words);
    // The twelve-letter query is three letters longer than the longest word possible, so two edits
    // cannot reach any word.
    std::vector<std::string> queries = {"", "a", "ab", "ba", "abcabcabc", "cccccccccccc"};
    for (int i = 0; i < 300; ++i) {
        std::string query(random() % 12, ' ');
        for (char& c : query) {
            c = static_cast<char>('a' + random() % 4);  // 'd' is in no word
        }
        queries.push_back(query);
    }
    for (const std::string& query : queries) {
        for (unsigned maxEdits = 0; maxEdits <= HeadwordTrie::kMaxEdits; ++maxEdits) {
            ASSERT_EQ(Search(trie, words, query, maxEdits), BruteForce(words, query, maxEdits))
                << '"' << query << "\" within " << maxEdits;
        }
    }
}

// A word changed by count random edits of every kind, swaps included.
std::string Misspell(std::string word, int count, std::mt19937& random) {
    for (int i = 0; i < count; ++i) {
        // The position is drawn from the word as earlier rounds left it. An empty word gets
        // position 0, which avoids a remainder by zero and is still valid for insert and erase.
        const size_t at = word.empty() ? 0 : random() % word.size();
        const char other = static_cast<char>('a' + random() % 26);
        switch (random() % 4) {
            case 0:
                word.insert(at, 1, other);
                break;
            case 1:
                word.erase(at, 1);
                break;
            case 2:
                if (!word.empty()) {
                    word[at] = other;
                }
                break;
            default:
                // The last letter has no right-hand neighbour, so the word then stays as it is.
                // Edits can also cancel out, which makes count no measure of the distance;
                // BruteForce works that out afresh.
                if (at + 1 < word.size()) {
                    std::swap(word[at], word[at + 1]);
                }
        }
    }
    return word;
}

TEST(HeadwordTrieTest, FindsTheWordsNearMisspellingsOfThem) {
    // Longer words of a larger alphabet, many sharing their beginnings, and queries made from
    // them by one to three edits: the walk must follow swaps and length changes deep down.
    std::mt19937 random(11);
    std::vector<std::string> stems;
    for (int i = 0; i < 60; ++i) {
        std::string stem(2 + random() % 4, ' ');
        for (char& c : stem) {
            c = static_cast<char>('a' + random() % 26);
        }
        stems.push_back(stem);
    }
    std::vector<std::string> words;
    for (int i = 0; i < 2000; ++i) {
        // 2000 words share 60 beginnings of two to five letters, about 33 words to each, and one
        // to twelve letters from a to f follow.
        std::string word = stems[random() % stems.size()];
        for (int letters = 1 + static_cast<int>(random() % 12); letters > 0; --letters) {
            word.push_back(static_cast<char>('a' + random() % 6));
        }
        words.push_back(word);
    }
    const HeadwordTrie trie = Build(words);
    for (int i = 0; i < 250; ++i) {
        const std::string query =
            Misspell(words[random() % words.size()], 1 + static_cast<int>(random() % 3), random);
        for (unsigned maxEdits = 0; maxEdits <= HeadwordTrie::kMaxEdits; ++maxEdits) {
            ASSERT_EQ(Search(trie, words, query, maxEdits), BruteForce(words, query, maxEdits))
                << '"' << query << "\" within " << maxEdits;
        }
    }
}

TEST(HeadwordTrieTest, NamedCases) {
    // Build puts these in alphabetical order, which is why the expected lists below are
    // alphabetical too.
    std::vector<std::string> words = {"the", "then",    "they",    "there", "ten", "hte",
                                      "tie", "receive", "deceive", "a",     "an",  "and"};
    const HeadwordTrie trie = Build(words);
    struct Case {
        const char* query;
        unsigned maxEdits;
        std::vector<Found> found;
    };
    const Case cases[] = {
        {"teh", 1, {{"ten", 1}, {"the", 1}}},  // a swap is one edit
        {"teh", 0, {}},
        {"the", 0, {{"the", 0}}},
        {"recieve", 2, {{"deceive", 2}, {"receive", 1}}},
        {"recieve", 1, {{"receive", 1}}},
        {"dceieve", 2, {{"deceive", 2}}},
        {"", 1, {{"a", 1}}},
        {"", 2, {{"a", 1}, {"an", 2}}},
        {"xyz", 2, {}},
        {"thereabouts", 2, {}},
        {"the",
         9,
         {{"hte", 1},
          {"ten", 2},
          {"the", 0},
          {"then", 1},
          {"there", 2},
          {"they", 1},
          {"tie", 1}}},  // capped at two edits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Search(trie, words, c.query, c.maxEdits), c.found) << c.query;
    }
}

TEST(HeadwordTrieTest, LongestWordsAndQueries) {
    // Two words of the greatest length that differ in their last letter alone, and a one-letter
    // word that both begin with.
    std::vector<std::string> words = {std::string(HeadwordTrie::kMaxWordLength, 'q'),
                                      std::string(HeadwordTrie::kMaxWordLength - 1, 'q') + "r",
                                      "q"};
    const HeadwordTrie trie = Build(words);
    const std::string longest(HeadwordTrie::kMaxWordLength, 'q');
    EXPECT_EQ(Search(trie, words, longest, 2), BruteForce(words, longest, 2));
    // Two deletions still reach the word made of q alone; the one ending in r would need a change
    // as well, three edits in all.
    EXPECT_EQ(Search(trie, words, longest + "qq", 2), BruteForce(words, longest + "qq", 2));
    // Three letters too many need at least three deletions, so nothing is left within two.
    EXPECT_TRUE(Search(trie, words, longest + "qqq", 2).empty());
    EXPECT_TRUE(Search(trie, words, std::string(5000, 'q'), 2).empty());
}

TEST(HeadwordTrieTest, AWalkOverItsBudgetStopsWithWhatItFoundSoFar) {
    // Many words within reach of the query, so that the full walk looks at many nodes.
    std::vector<std::string> words;
    // Gives 26 * 26 * 2 = 1352 words. Each of the 676 two-letter ones is within two changes of
    // "ab", well above the 100 matches asserted below.
    for (char a = 'a'; a <= 'z'; ++a) {
        for (char b = 'a'; b <= 'z'; ++b) {
            words.push_back(std::string{a, b});
            words.push_back(std::string{a, b, 'x'});
        }
    }
    const HeadwordTrie trie = Build(words);
    std::vector<HeadwordTrie::Match> all;
    // The result tells whether the walk ran to its end; the full list must be complete to serve as
    // the measure for the shortened ones.
    ASSERT_TRUE(trie.FindWithin("ab", 2, all));
    ASSERT_GT(all.size(), 100u);
    for (const uint64_t budget : {uint64_t{0}, uint64_t{10}, uint64_t{200}}) {
        std::vector<HeadwordTrie::Match> some;
        EXPECT_FALSE(trie.FindWithin("ab", 2, some, budget)) << budget;
        // In word order, the words found before the stop are the first ones of the whole walk.
        ASSERT_LT(some.size(), all.size()) << budget;
        // The assertion above also keeps all[i] in range, as some is shorter than all.
        for (size_t i = 0; i < some.size(); ++i) {
            EXPECT_EQ(some[i].word, all[i].word) << budget;
        }
    }
}

}  // namespace
}  // namespace websterd
