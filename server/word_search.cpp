#include "server/word_search.h"

#include <algorithm>
#include <cstdint>

#include "server/ascii_text.h"
#include "server/headword_fold.h"
#include "server/word_pattern.h"

namespace websterd {
namespace {

constexpr unsigned kSpellingEdits = 2;

template <typename Visit>
void ForEachListedWithPrefix(const Dictionary& dictionary, std::string_view prefix, Visit&& visit) {
    const auto [first, last] = dictionary.PrefixRange(prefix);
    for (size_t word = first; word < last; ++word) {
        if (dictionary.IsListed(word) && !visit(word)) {
            return;
        }
    }
}

}  // namespace

bool IsPattern(std::string_view word) {
    return word.find_first_of("*?") != std::string_view::npos;
}

bool MatchesPattern(std::string_view pattern, std::string_view word) {
    uint64_t steps = 0;
    return WordPattern(FoldCase(pattern)).Matches(word, steps);
}

std::vector<size_t> FindPatternMatches(const Dictionary& dictionary, std::string_view pattern,
                                       size_t limit, uint64_t stepBudget) {
    std::vector<size_t> matches;
    const WordPattern compiled(Fold(pattern));
    if (compiled.ShortestMatch() > HeadwordTrie::kMaxWordLength) {
        return matches;  // no headword is that long
    }
    uint64_t steps = 0;
    ForEachListedWithPrefix(dictionary, compiled.LiteralPrefix(), [&](size_t word) {
        if (compiled.Matches(dictionary.Key(word), steps)) {
            matches.push_back(word);
        }
        return matches.size() < limit && steps < stepBudget;
    });
    return matches;
}

std::vector<size_t> SuggestSpellings(const Dictionary& dictionary, std::string_view word,
                                     size_t limit, uint64_t stepBudget) {
    std::vector<HeadwordTrie::Match> found;
    dictionary.Trie().FindWithin(Fold(word), kSpellingEdits, found, stepBudget);
    std::erase_if(
        found, [&](const HeadwordTrie::Match& match) { return !dictionary.IsListed(match.word); });
    // found is in word order already; a stable sort by distance keeps that order among equals.
    std::stable_sort(found.begin(), found.end(),
                     [](const HeadwordTrie::Match& a, const HeadwordTrie::Match& b) {
                         return a.edits < b.edits;
                     });
    std::vector<size_t> suggestions;
    for (size_t i = 0; i < found.size() && i < limit; ++i) {
        suggestions.push_back(found[i].word);
    }
    return suggestions;
}

std::vector<size_t> FindEndings(const Dictionary& dictionary, std::string_view prefix,
                                size_t limit) {
    std::vector<size_t> endings;
    ForEachListedWithPrefix(dictionary, prefix, [&](size_t word) {
        endings.push_back(word);
        return endings.size() < limit;
    });
    return endings;
}

Completion Complete(const Dictionary& dictionary, std::string_view prefix) {
    Completion completion;
    const std::string foldedPrefix = Fold(prefix);
    // Counted from the range's ends: a prefix such as "a" begins some ten thousand headwords.
    auto [firstWord, lastWord] = dictionary.PrefixRange(prefix);
    completion.matchCount = dictionary.ListedCount(firstWord, lastWord);
    if (completion.matchCount == 0) {
        return completion;
    }
    // The range holds a listed headword, so these stop within it, after the few not listed.
    while (!dictionary.IsListed(firstWord)) {
        ++firstWord;
    }
    do {
        --lastWord;
    } while (!dictionary.IsListed(lastWord));
    const std::string_view first = dictionary.Word(firstWord);
    if (completion.matchCount == 1) {
        completion.kind = Completion::Kind::kCompleted;
        completion.word = first;
        return completion;
    }
    // In sorted order, what the first and the last share is what all of them share. The
    // shared part is found among the keys and sent as the first headword spells it.
    const std::string_view firstKey = dictionary.Key(firstWord);
    const std::string_view lastKey = dictionary.Key(lastWord);
    size_t common = static_cast<size_t>(
        std::mismatch(firstKey.begin(), firstKey.end(), lastKey.begin(), lastKey.end()).first -
        firstKey.begin());
    common = std::min(common, firstKey.find(' ', foldedPrefix.size()));
    if (common > foldedPrefix.size()) {
        completion.kind = Completion::Kind::kCompleted;
        completion.word = first.substr(0, SpelledLengthOf(first, common));
    } else {
        completion.kind = Completion::Kind::kAmbiguous;
    }
    return completion;
}

}  // namespace websterd
