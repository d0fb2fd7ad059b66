// The DICT strategies, each a way of finding headwords for a MATCH: exact, prefix, suffix,
// substring, word, first, last, soundex, lev, re (POSIX extended regular expressions) and regexp
// (basic ones). Each compares the folded headwords (headword_fold.h) with the folded word, offers
// only listed headwords (not a database's own description entries) and spends steps from a
// budget for each database searched, a step being a headword looked at, a character compared or a
// node of the spelling trie walked, as the webster side's searches count them (word_search.h). A
// search that spends the budget stops there and keeps what it found, so that no MATCH, whatever its
// strategy or its expression, costs more than the webster side's costliest pattern. Regular
// expressions run on RE2, in time linear in the headwords read. It forms no reply.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "server/databases/dictionary.h"
#include "server/databases/word_search.h"

namespace re2 {
class RE2;
}

namespace websterd {

enum class StrategyKind {
    kExact,
    kPrefix,
    kSuffix,
    kSubstring,
    kWord,
    kFirst,
    kLast,
    kSoundex,
    kLevenshtein,
    kExtendedRegex,
    kBasicRegex,
};

struct Strategy {
    std::string_view name;
    std::string_view description;
    StrategyKind kind;
};

// Every strategy, in the order SHOW STRAT lists them.
std::span<const Strategy> Strategies();

// The strategy of that name, case ignored; "." is the default one (lev, as dictd's users know
// it). Null when there is none.
const Strategy* FindStrategy(std::string_view name);

// What one MATCH may spend in each database it searches.
inline constexpr uint64_t kMatchStepBudget = kPatternStepBudget;

// The word of one MATCH made ready for its strategy once, then tried on each database.
class HeadwordMatcher {
  public:
    // Null when the word cannot be searched for with that strategy: a regular expression that
    // is not valid or that RE2 cannot express.
    static std::unique_ptr<HeadwordMatcher> Make(StrategyKind kind, std::string_view word);
    ~HeadwordMatcher();

    // Appends the matching headwords of dictionary, in word order, while fewer than limit are
    // held in matches and steps remain; steps spent are taken from stepsLeft.
    void Find(const Dictionary& dictionary, size_t limit, uint64_t& stepsLeft,
              std::vector<size_t>& matches) const;

  private:
    HeadwordMatcher(StrategyKind kind, std::string folded);

    void FindInRange(const Dictionary& dictionary, size_t first, size_t last, size_t limit,
                     uint64_t& stepsLeft, std::vector<size_t>& matches) const;
    void FindAmongEndings(const Dictionary& dictionary, size_t limit, uint64_t& stepsLeft,
                          std::vector<size_t>& matches) const;
    void FindWithinOneEdit(const Dictionary& dictionary, size_t limit, uint64_t& stepsLeft,
                           std::vector<size_t>& matches) const;
    // Whether the key, looked at whole, matches; for the strategies that walk the keys.
    bool KeyMatches(std::string_view key) const;

    StrategyKind kind_;
    std::string folded_;  // the word folded, or its sound code for soundex
    std::unique_ptr<re2::RE2> expression_;
    std::string rangePrefix_;  // what every key an expression can match begins with
};

// The Soundex code of a folded word ("r163" for "robert"), empty when it has no letter.
std::string SoundexCode(std::string_view folded);

}  // namespace websterd
