#include "server/databases/suffix_index.h"

#include <algorithm>
#include <numeric>

namespace websterd {
namespace {

// How the end of key compares with suffix, both read backwards, over suffix's length: a key
// that runs out first sorts before.
int CompareEnding(std::string_view key, std::string_view suffix) {
    auto k = key.rbegin();
    for (auto s = suffix.rbegin(); s != suffix.rend(); ++s, ++k) {
        if (k == key.rend()) {
            return -1;
        }
        const auto x = static_cast<unsigned char>(*k);
        const auto y = static_cast<unsigned char>(*s);
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return 0;
}

bool ReadBackwardsBefore(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(
        a.rbegin(), a.rend(), b.rbegin(), b.rend(), [](char x, char y) {
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        });
}

// The last eight characters of key read backwards as one number, first character highest; a
// shorter key is filled up with zeros. When two of these differ they order the keys as read
// backwards, since a key that runs out sorts before any that goes on.
uint64_t LastEightBackwards(std::string_view key) {
    uint64_t value = 0;
    for (size_t i = 0; i < sizeof value; ++i) {
        const auto c = i < key.size() ? static_cast<unsigned char>(key[key.size() - 1 - i]) : 0u;
        value = value << 8 | c;
    }
    return value;
}

}  // namespace

SuffixIndex SuffixIndex::Build(uint32_t wordCount, const KeyOf& keyOf) {
    // Most comparisons are settled by the last eight characters; only the words that share
    // those are looked up again.
    std::vector<uint64_t> lastEight(wordCount);
    for (uint32_t word = 0; word < wordCount; ++word) {
        lastEight[word] = LastEightBackwards(keyOf(word));
    }
    SuffixIndex index;
    index.words_.resize(wordCount);
    std::iota(index.words_.begin(), index.words_.end(), 0u);
    std::sort(index.words_.begin(), index.words_.end(), [&](uint32_t a, uint32_t b) {
        if (lastEight[a] != lastEight[b]) {
            return lastEight[a] < lastEight[b];
        }
        return ReadBackwardsBefore(keyOf(a), keyOf(b));
    });
    return index;
}

std::span<const uint32_t> SuffixIndex::EndingWith(std::string_view suffix,
                                                  const KeyOf& keyOf) const {
    const auto first = std::partition_point(words_.begin(), words_.end(), [&](uint32_t word) {
        return CompareEnding(keyOf(word), suffix) < 0;
    });
    const auto last = std::partition_point(first, words_.end(), [&](uint32_t word) {
        return CompareEnding(keyOf(word), suffix) == 0;
    });
    return {first, last};
}

}  // namespace websterd
