#include "server/headword_trie.h"

#include <algorithm>
#include <array>
#include <string>

namespace websterd {

namespace {

// The trie in preorder, the easy form to build from sorted words: a node's children follow it,
// each child's subtree ending where the next child begins.
struct PreorderNode {
    uint32_t subtreeEnd;
    uint32_t word;
    char label;
};

// How many leading characters word shares with the one before it.
size_t SharedWithPrevious(const std::vector<std::string_view>& words, size_t number) {
    if (number == 0) {
        return 0;
    }
    const std::string_view word = words[number];
    const std::string_view previous = words[number - 1];
    return static_cast<size_t>(
        std::mismatch(word.begin(), word.end(), previous.begin(), previous.end()).first -
        word.begin());
}

std::vector<PreorderNode> BuildPreorder(const std::vector<std::string_view>& words,
                                        uint32_t noWord) {
    // Each word adds a node for every character past those it shares with the one before.
    size_t nodeCount = 0;
    for (size_t number = 0; number < words.size(); ++number) {
        nodeCount += words[number].size() - SharedWithPrevious(words, number);
    }
    std::vector<PreorderNode> nodes;
    nodes.reserve(nodeCount);
    std::vector<uint32_t> open;  // the nodes on the path to the last word, by depth - 1
    for (size_t number = 0; number < words.size(); ++number) {
        const std::string_view word = words[number];
        const size_t shared = SharedWithPrevious(words, number);
        while (open.size() > shared) {
            nodes[open.back()].subtreeEnd = static_cast<uint32_t>(nodes.size());
            open.pop_back();
        }
        for (size_t depth = shared + 1; depth <= word.size(); ++depth) {
            open.push_back(static_cast<uint32_t>(nodes.size()));
            nodes.push_back({0, noWord, word[depth - 1]});
        }
        nodes.back().word = static_cast<uint32_t>(number);
    }
    for (const uint32_t node : open) {
        nodes[node].subtreeEnd = static_cast<uint32_t>(nodes.size());
    }
    return nodes;
}

}  // namespace

HeadwordTrie HeadwordTrie::Build(const std::vector<std::string_view>& words) {
    const std::vector<PreorderNode> preorder = BuildPreorder(words, kNoWord);
    // Lay the nodes out level by level: walking the preorder nodes breadth first gives each
    // node its place, and its children the places right after those of its left neighbours.
    HeadwordTrie trie;
    trie.nodes_.reserve(preorder.size());
    std::vector<uint32_t> queue;  // preorder index of each laid-out node
    queue.reserve(preorder.size());
    const auto addChildren = [&](uint32_t first, uint32_t end) {
        for (uint32_t child = first; child < end; child = preorder[child].subtreeEnd) {
            queue.push_back(child);
            trie.nodes_.push_back({0, preorder[child].word, preorder[child].label, 0});
        }
    };
    addChildren(0, static_cast<uint32_t>(preorder.size()));
    trie.rootChildCount_ = static_cast<uint32_t>(trie.nodes_.size());
    for (size_t laidOut = 0; laidOut < queue.size(); ++laidOut) {
        const uint32_t original = queue[laidOut];
        const auto firstChild = static_cast<uint32_t>(trie.nodes_.size());
        addChildren(original + 1, preorder[original].subtreeEnd);
        trie.nodes_[laidOut].firstChild = firstChild;
        trie.nodes_[laidOut].childCount = static_cast<uint8_t>(trie.nodes_.size() - firstChild);
    }
    return trie;
}

void HeadwordTrie::FindWithin(std::string_view query, unsigned maxEdits,
                              std::vector<Match>& matches) const {
    maxEdits = std::min(maxEdits, kMaxEdits);
    if (query.size() > kMaxWordLength + kMaxEdits) {
        return;
    }
    // Row d of the edit-distance table holds, for each prefix of the query, the edits between
    // it and the node's prefix of length d. Only the cells within kMaxEdits of the diagonal can
    // stay within reach, so a row is kept as that band alone: cell t stands for the query
    // prefix of length d - kMaxEdits + t, and one more cell past the band stays "too far". The
    // query is padded on both sides with a character that no headword holds, so every cell is
    // computed alike: a cell before the query's start reads only "too far" cells, and a cell
    // past its end is never nearer than the one at the end, so neither changes what is found.
    constexpr size_t kBand = 2 * kMaxEdits + 1;
    constexpr size_t kPadding = 2 * kMaxEdits;
    constexpr char kNoCharacter = '\0';
    const auto tooFar = static_cast<uint8_t>(maxEdits + 1);
    std::string padded(kPadding, kNoCharacter);
    padded.append(query);
    padded.append(kMaxWordLength + kPadding + kMaxEdits + 1 - query.size(), kNoCharacter);

    using Row = std::array<uint8_t, kBand + 1>;
    // rows[d + 1] is row d; rows[0], before the first, is all "too far".
    std::array<Row, kMaxWordLength + 2> rows;
    rows[0].fill(tooFar);
    for (size_t t = 0; t <= kBand; ++t) {
        rows[1][t] = t >= kMaxEdits && t < kBand
                         ? static_cast<uint8_t>(std::min<size_t>(t - kMaxEdits, tooFar))
                         : tooFar;
    }
    std::array<char, kMaxWordLength + 1> path{};
    struct Siblings {
        uint32_t next;
        uint32_t end;
    };
    // The walk's path: at each depth, the siblings still to visit there.
    std::array<Siblings, kMaxWordLength + 2> pending;
    pending[1] = {0, rootChildCount_};
    size_t depth = 1;
    while (depth > 0) {
        Siblings& siblings = pending[depth];
        if (siblings.next == siblings.end) {
            --depth;
            continue;
        }
        const Node& node = nodes_[siblings.next++];
        const char label = node.label;
        path[depth] = label;
        const Row& above = rows[depth];
        const Row& twoAbove = rows[depth - 1];
        Row& row = rows[depth + 1];
        // queryAt[t] is the character that cell t adds to the query's prefix, queryBefore[t]
        // the one before it.
        const char* queryBefore = padded.data() + kPadding + depth - kMaxEdits - 2;
        const char* queryAt = queryBefore + 1;
        unsigned left = tooFar;
        unsigned best = tooFar;
#pragma GCC unroll 5
        for (size_t t = 0; t < kBand; ++t) {
            unsigned edits = above[t] + (queryAt[t] == label ? 0u : 1u);
            edits = std::min<unsigned>(edits, above[t + 1] + 1u);
            edits = std::min<unsigned>(edits, left + 1u);
            if (queryBefore[t] == label && queryAt[t] == path[depth - 1]) {
                edits = std::min<unsigned>(edits, twoAbove[t] + 1u);
            }
            left = std::min<unsigned>(edits, tooFar);
            row[t] = static_cast<uint8_t>(left);
            best = std::min(best, left);
        }
        row[kBand] = tooFar;
        if (best >= tooFar) {
            continue;
        }
        const size_t endCell = query.size() + kMaxEdits - depth;  // wraps when far off
        if (node.word != kNoWord && endCell < kBand && row[endCell] < tooFar) {
            matches.push_back({node.word, row[endCell]});
        }
        if (node.childCount > 0) {
            ++depth;
            pending[depth] = {node.firstChild, node.firstChild + node.childCount};
        }
    }
}

}  // namespace websterd
