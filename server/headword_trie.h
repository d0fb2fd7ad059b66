// The headwords of one dictionary as a trie, for finding those within a few edits of a word.
//
// A search walks the trie depth first, computing one row of the edit-distance table per node,
// and leaves a subtree as soon as its prefix is too far from the word. Such a walk visits most
// nodes of the first three levels, so the nodes are laid out level by level, each node's
// children side by side: the walk then reads memory in long forward runs instead of jumping.
// The trie knows only folded words and their numbers; which of them may be offered, and in
// which order, is word_search.h's business.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace websterd {

class HeadwordTrie {
  public:
    static constexpr size_t kMaxWordLength = 255;
    static constexpr unsigned kMaxEdits = 2;

    // words: folded, strictly increasing byte by byte, none empty, longer than kMaxWordLength
    // or holding a NUL. A word's number is its position.
    static HeadwordTrie Build(const std::vector<std::string_view>& words);

    struct Match {
        uint32_t word;
        uint8_t edits;
    };

    // Appends, in word order, every word that is at most maxEdits edits from query, an edit
    // being the insertion, deletion or change of one character or the swap of two neighbouring
    // ones. maxEdits is at most kMaxEdits (a larger one counts as that).
    void FindWithin(std::string_view query, unsigned maxEdits, std::vector<Match>& matches) const;

    size_t NodeCount() const { return nodes_.size(); }

  private:
    static constexpr uint32_t kNoWord = UINT32_MAX;

    struct Node {
        uint32_t firstChild;  // children are nodes [firstChild, firstChild + childCount)
        uint32_t word;        // the word that ends here, or kNoWord
        char label;           // the character that leads here
        uint8_t childCount;   // one per distinct next character, so never above 255
    };

    uint32_t rootChildCount_ = 0;  // the first level is nodes [0, rootChildCount_)
    std::vector<Node> nodes_;
};

}  // namespace websterd
