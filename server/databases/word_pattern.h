// A wildcard pattern compiled once per request, so that trying it on each headword costs as
// little as possible: runs of '*' are one '*', the fixed-length start and end are checked
// before anything else, and what lies between the stars is looked for left to right. '*'
// stands for any run of characters, '?' for one. The pattern is taken in its folded form and
// tried on folded words (headword_fold.h). Which headwords are tried, and how many, is
// word_search.h's business.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace websterd {

class WordPattern {
  public:
    explicit WordPattern(std::string_view foldedPattern);

    // The characters before the first wildcard, and after the last one: every match begins
    // and ends with them.
    std::string_view LiteralPrefix() const { return literalPrefix_; }
    std::string_view LiteralSuffix() const { return literalSuffix_; }

    // True for a '*' followed by plain text: every word that ends with that text matches.
    bool IsStarThenSuffix() const {
        return hasStar_ && head_.empty() && middles_.empty() && tail_ == literalSuffix_;
    }

    // The length of every match when there is no '*', else the least length of one.
    size_t ShortestMatch() const { return shortest_; }

    // Whether word as a whole matches. steps grows by the number of characters compared (at
    // least one), so that a caller can bound the work of a search.
    bool Matches(std::string_view word, uint64_t& steps) const;

  private:
    std::string head_;                  // before the first '*' (all of it when there is none)
    std::vector<std::string> middles_;  // between two stars, none empty
    std::string tail_;                  // after the last '*'
    std::string literalPrefix_;
    std::string literalSuffix_;
    size_t shortest_ = 0;
    bool hasStar_ = false;
};

}  // namespace websterd
