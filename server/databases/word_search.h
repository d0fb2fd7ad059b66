// Which headwords of a dictionary answer a pattern, a misspelled word or a prefix. Everything
// is compared in its folded form (headword_fold.h), and only listed headwords (not the database's
// own description) are ever offered. This file forms no reply; see webster_session.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "server/databases/dictionary.h"

namespace websterd {

// True when word holds a wildcard: '*' stands for any run of characters, '?' for one.
bool IsPattern(std::string_view word);

// Every search below does a bounded amount of work, counted in steps (a headword tried, a
// character compared, a node of the spelling trie looked at), so that no request costs much
// more than a lookup, whatever its shape. A search that uses up its budget stops there and
// gives what it has found so far.
inline constexpr uint64_t kPatternStepBudget = 30'000;
inline constexpr uint64_t kSpellingStepBudget = 200'000;

// The headwords that match pattern, in order, at most limit of them.
std::vector<size_t> FindPatternMatches(const Dictionary& dictionary, std::string_view pattern,
                                       size_t limit, uint64_t stepBudget = kPatternStepBudget);

// Headwords within two edits of word (see HeadwordTrie::FindWithin), nearest first and in
// order among equals, at most limit of them, each with its distance.
std::vector<HeadwordTrie::Match> FindSpellings(const Dictionary& dictionary, std::string_view word,
                                               size_t limit,
                                               uint64_t stepBudget = kSpellingStepBudget);

// The same headwords without their distances.
std::vector<size_t> SuggestSpellings(const Dictionary& dictionary, std::string_view word,
                                     size_t limit, uint64_t stepBudget = kSpellingStepBudget);

// The headwords that begin with prefix, in order, at most limit of them.
std::vector<size_t> FindEndings(const Dictionary& dictionary, std::string_view prefix,
                                size_t limit);

struct Completion {
    enum class Kind { kNoMatch, kCompleted, kAmbiguous };
    Kind kind = Kind::kNoMatch;
    std::string word;       // kCompleted: the one headword, or the longer common prefix
    size_t matchCount = 0;  // kAmbiguous: how many headwords begin with the prefix
};

// The one headword that begins with prefix; or, when several do, their longest common prefix
// when it is longer than prefix, cut before the first blank that follows prefix; else how many
// there are.
Completion Complete(const Dictionary& dictionary, std::string_view prefix);

// The completion of foldedPrefix when matchCount headwords, more than one, begin with it, the
// first and the last of them in folded order given by their keys (and the first as it is
// spelled): in sorted order, what those two share is what all of them share.
Completion CompletionBetween(std::string_view foldedPrefix, size_t matchCount,
                             std::string_view firstKey, std::string_view firstSpelled,
                             std::string_view lastKey);

}  // namespace websterd
