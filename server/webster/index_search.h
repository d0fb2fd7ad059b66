// The searches of a webster index, which may answer from several databases as from one: a word
// is defined by the first of them that has it, and the word lists (the matches of a pattern,
// spelling suggestions, endings and a completion) are taken over all of them, each word once
// (compared folded), spelled as the first database that has it spells it, in the order one
// database would give them. Each database's search keeps its own work budget
// (word_search.h), so a request costs at most that many budgets. This file forms no reply;
// see webster_session.h.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/databases/databases.h"
#include "server/databases/word_search.h"

namespace websterd {

struct FoundHeadword {
    const Dictionary* dictionary;
    size_t word;
};

// The headword that folds like word in the first of the index's databases that has one.
std::optional<FoundHeadword> FindFirst(const Databases::Index& index, std::string_view word);

// Headwords that match pattern, in folded order, at most limit of them.
std::vector<std::string> FindPatternMatches(const Databases::Index& index, std::string_view pattern,
                                            size_t limit);

// Headwords within two edits of word, nearest first, then in the databases' order, at most
// limit of them.
std::vector<std::string> SuggestSpellings(const Databases::Index& index, std::string_view word,
                                          size_t limit);

// Headwords that begin with prefix, in folded order, at most limit of them.
std::vector<std::string> FindEndings(const Databases::Index& index, std::string_view prefix,
                                     size_t limit);

// As Complete over one database (word_search.h), over the headwords of all of them. The count
// of an ambiguous prefix adds up each database's count, so a word that two of them hold counts
// twice: counting it once would mean walking over every match.
Completion Complete(const Databases::Index& index, std::string_view prefix);

}  // namespace websterd
