#include "server/databases/word_search.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "server/databases/word_pattern.h"
#include "server/text/ascii_text.h"
#include "server/text/headword_fold.h"

namespace websterd {
namespace {

constexpr unsigned kSpellingEdits = 2;

template <typename Visit>
void ForEachListedWithPrefix(const Dictionary& dictionary, std::string_view foldedPrefix,
                             Visit&& visit) {
    const auto [first, last] = dictionary.KeyRange(foldedPrefix);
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

namespace {

// The headwords whose keys end alike lie anywhere in the table, so taking one of them costs
// about this many steps of a walk through neighbouring headwords, and trying it on a pattern
// twice that.
constexpr uint64_t kStepsPerEnding = 4;

uint64_t StepsPerEnding(const WordPattern& pattern) {
    return pattern.IsStarThenSuffix() ? kStepsPerEnding : 2 * kStepsPerEnding;
}

// About how many headwords a walk over [first, last) takes to find limit matches, when they
// are no rarer there than count among all of them.
uint64_t WalkEstimate(size_t first, size_t last, size_t count, size_t wordCount, size_t limit) {
    const uint64_t range = last - first;
    if (count <= limit) {
        return range;
    }
    return std::min<uint64_t>(range, uint64_t{limit} * wordCount / count);
}

// The matches among the headwords whose keys end with the pattern's literal end: they come in
// no useful order, so all of them are tried before the first are kept. The caller has judged
// them few enough for the budget, but a long pattern may cost more per word than it reckoned.
std::vector<size_t> FindMatchesAmongEndings(const Dictionary& dictionary,
                                            const WordPattern& pattern,
                                            std::span<const uint32_t> endings, size_t limit,
                                            uint64_t stepBudget) {
    std::vector<size_t> matches;
    uint64_t steps = 0;
    for (const uint32_t word : endings) {
        if (steps >= stepBudget) {
            break;
        }
        steps += StepsPerEnding(pattern);
        if (dictionary.IsListed(word) &&
            (pattern.IsStarThenSuffix() || pattern.Matches(dictionary.Key(word), steps))) {
            matches.push_back(word);
        }
    }
    if (matches.size() > limit) {
        std::nth_element(matches.begin(), matches.begin() + static_cast<std::ptrdiff_t>(limit),
                         matches.end());
        matches.resize(limit);
    }
    std::sort(matches.begin(), matches.end());
    return matches;
}

}  // namespace

std::vector<size_t> FindPatternMatches(const Dictionary& dictionary, std::string_view pattern,
                                       size_t limit, uint64_t stepBudget) {
    std::vector<size_t> matches;
    const WordPattern compiled(Fold(pattern));
    if (compiled.ShortestMatch() > HeadwordTrie::kMaxWordLength) {
        return matches;  // no headword is that long
    }
    // Every match begins with the literal start and ends with the literal end. The headwords
    // that end so are tried when that costs less than a walk over those that begin so and
    // stays within the budget, so that the answer is whole; else the walk goes in order until
    // it has enough or the budget is spent.
    const auto [first, last] = dictionary.KeyRange(compiled.LiteralPrefix());
    if (!compiled.LiteralSuffix().empty()) {
        const std::span<const uint32_t> endings = dictionary.EndingWith(compiled.LiteralSuffix());
        const uint64_t cost = endings.size() * StepsPerEnding(compiled);
        if (cost <= stepBudget &&
            cost < WalkEstimate(first, last, endings.size(), dictionary.WordCount(), limit)) {
            return FindMatchesAmongEndings(dictionary, compiled, endings, limit, stepBudget);
        }
    }
    uint64_t steps = 0;
    for (size_t word = first; word < last && matches.size() < limit && steps < stepBudget; ++word) {
        // A key is never longer than its headword, which is had without reading the key.
        if (dictionary.Word(word).size() < compiled.ShortestMatch()) {
            ++steps;
        } else if (dictionary.IsListed(word) && compiled.Matches(dictionary.Key(word), steps)) {
            matches.push_back(word);
        }
    }
    return matches;
}

std::vector<HeadwordTrie::Match> FindSpellings(const Dictionary& dictionary, std::string_view word,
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
    if (found.size() > limit) {
        found.resize(limit);
    }
    return found;
}

std::vector<size_t> SuggestSpellings(const Dictionary& dictionary, std::string_view word,
                                     size_t limit, uint64_t stepBudget) {
    std::vector<size_t> suggestions;
    for (const HeadwordTrie::Match& match : FindSpellings(dictionary, word, limit, stepBudget)) {
        suggestions.push_back(match.word);
    }
    return suggestions;
}

std::vector<size_t> FindEndings(const Dictionary& dictionary, std::string_view prefix,
                                size_t limit) {
    std::vector<size_t> endings;
    ForEachListedWithPrefix(dictionary, Fold(prefix), [&](size_t word) {
        endings.push_back(word);
        return endings.size() < limit;
    });
    return endings;
}

Completion Complete(const Dictionary& dictionary, std::string_view prefix) {
    Completion completion;
    const std::string foldedPrefix = Fold(prefix);
    // Counted from the range's ends: a prefix such as "a" begins some ten thousand headwords.
    auto [firstWord, lastWord] = dictionary.KeyRange(foldedPrefix);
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
    if (completion.matchCount == 1) {
        completion.kind = Completion::Kind::kCompleted;
        completion.word = dictionary.Word(firstWord);
        return completion;
    }
    return CompletionBetween(foldedPrefix, completion.matchCount, dictionary.Key(firstWord),
                             dictionary.Word(firstWord), dictionary.Key(lastWord));
}

Completion CompletionBetween(std::string_view foldedPrefix, size_t matchCount,
                             std::string_view firstKey, std::string_view firstSpelled,
                             std::string_view lastKey) {
    Completion completion;
    completion.matchCount = matchCount;
    // The shared part is found among the keys and sent as the first headword spells it.
    size_t common = static_cast<size_t>(
        std::mismatch(firstKey.begin(), firstKey.end(), lastKey.begin(), lastKey.end()).first -
        firstKey.begin());
    common = std::min(common, firstKey.find(' ', foldedPrefix.size()));
    if (common > foldedPrefix.size()) {
        completion.kind = Completion::Kind::kCompleted;
        completion.word = firstSpelled.substr(0, SpelledLengthOf(firstSpelled, common));
    } else {
        completion.kind = Completion::Kind::kAmbiguous;
    }
    return completion;
}

}  // namespace websterd
