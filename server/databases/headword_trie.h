// The headwords of one dictionary as a trie, for finding those within a few edits of a word.
//
// A search walks the trie depth first, computing one row of the edit-distance table per node,
// and leaves a subtree as soon as none of its words can end within reach: because its prefix
// is too far from the word, or because its words are all too short or too long for what is
// left. Where a row has no cell below the limit, only a child whose character the word holds
// there can stay, and the others are passed over by their character alone. Such a walk visits
// most nodes of the first three levels, so the nodes are laid out level by level, each node's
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
    // ones. maxEdits is at most kMaxEdits (a larger one counts as that). The walk looks at no
    // more than about stepBudget nodes: when it would look at more, it stops there, leaves the
    // words found so far and returns false.
    bool FindWithin(std::string_view query, unsigned maxEdits, std::vector<Match>& matches,
                    uint64_t stepBudget = UINT64_MAX) const;

  private:
    static constexpr uint32_t kNoWord = UINT32_MAX;

    // A node's children are nodes [firstChild, the next node's firstChild): laid out level by
    // level, the children of neighbouring nodes are neighbours too, and the last node is
    // followed by one that only closes its range.
    struct Node {
        uint32_t firstChild;
        uint32_t word;  // the word that ends here, or kNoWord
    };

    // What a search looks at before it enters a node: the character that leads there, and
    // the lengths of the words at or below it. Kept apart from the nodes, since most nodes a
    // search meets are passed over for these alone.
    struct Edge {
        char label;
        uint8_t shortest;
        uint8_t longest;
    };

    uint32_t rootChildCount_ = 0;  // the first level is nodes [0, rootChildCount_)
    std::vector<Node> nodes_;
    std::vector<Edge> edges_;
};

}  // namespace websterd
