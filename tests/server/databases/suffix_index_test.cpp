// The suffix index against a plain scan: every ending of every word, endings no word has, and
// words shorter than the ending asked for.
#include "server/databases/suffix_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace websterd {
namespace {

TEST(SuffixIndexTest, FindsExactlyTheWordsEndingWithAnyText) {
    std::mt19937 random(3);
    // Some longer than eight characters and alike in their last eight, which the build
    // orders by more than those.
    std::vector<std::string> words = {"a",         "ba",   "aba", "ness", "kindness",  "unkindness",
                                      "akindness", "less", "s",   "z",    "rekindness"};
    for (int i = 0; i < 400; ++i) {
        std::string word(1 + random() % 6, ' ');
        for (char& c : word) {
            c = static_cast<char>('a' + random() % 3);
        }
        words.push_back(word);
    }
    const SuffixIndex::KeyOf keyOf = [&](uint32_t word) { return std::string_view(words[word]); };
    const SuffixIndex index = SuffixIndex::Build(static_cast<uint32_t>(words.size()), keyOf);

    std::vector<std::string> endings = {"", "ness", "ss", "zz", "d", "kindness", "xkindness"};
    for (const std::string& word : words) {
        for (size_t length = 1; length <= word.size(); ++length) {
            endings.push_back(word.substr(word.size() - length));
        }
    }
    for (const std::string& ending : endings) {
        const auto found = index.EndingWith(ending, keyOf);
        std::vector<uint32_t> sorted(found.begin(), found.end());
        std::sort(sorted.begin(), sorted.end());
        std::vector<uint32_t> expected;
        for (uint32_t word = 0; word < words.size(); ++word) {
            if (words[word].ends_with(ending)) {
                expected.push_back(word);
            }
        }
        ASSERT_EQ(sorted, expected) << '"' << ending << '"';
    }
}

}  // namespace
}  // namespace websterd
