#include "server/databases/headword_trie.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace websterd {

namespace {

// The trie in preorder, the easy form to build from sorted words: a node's children follow it,
// each child's subtree ending where the next child begins.
struct PreorderNode {
    uint32_t subtreeEnd;
    uint32_t word;
    char label;
    uint8_t depth;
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
            nodes.push_back({0, noWord, word[depth - 1], static_cast<uint8_t>(depth)});
        }
        nodes.back().word = static_cast<uint32_t>(number);
    }
    for (const uint32_t node : open) {
        nodes[node].subtreeEnd = static_cast<uint32_t>(nodes.size());
    }
    return nodes;
}

// A search fills one row of the edit-distance table per node: row d holds, for each prefix of
// the query, the edits between it and the node's prefix of length d. Only the cells within
// kMaxEdits of the diagonal can stay within reach, so a row is kept as that band alone: cell t
// stands for the query prefix of length d - kHalfBand + t.
constexpr int kHalfBand = static_cast<int>(HeadwordTrie::kMaxEdits);
constexpr int kBand = 2 * kHalfBand + 1;
constexpr unsigned kBandCells = (1u << kBand) - 1;

// A row as sets of cells: bit t of atMost[v] is set when cell t is at most v edits. A few
// operations on these sets then fill a whole row at once.
struct Row {
    std::array<unsigned, HeadwordTrie::kMaxEdits + 1> atMost;
};

// The row before any character of the word: each cell is as many edits as its query prefix
// has characters; the cells before the query's start are out of reach.
Row FirstRow() {
    Row row;
    for (size_t v = 0; v <= HeadwordTrie::kMaxEdits; ++v) {
        row.atMost[v] = (2u << (kHalfBand + v)) - (1u << kHalfBand);
    }
    return row;
}

// The row for one more character of the word. matching: the cells whose own query character
// (the last of their prefix) is that character; swapping: the cells where it is the one before
// that, and the word's character before it is their own, so that the two were swapped.
Row NextRow(const Row& above, const Row& twoAbove, unsigned matching, unsigned swapping) {
    Row row;
    row.atMost[0] = above.atMost[0] & matching;
    for (size_t v = 1; v <= HeadwordTrie::kMaxEdits; ++v) {
        const unsigned oneLess = above.atMost[v - 1];
        row.atMost[v] = kBandCells & ((above.atMost[v] & matching)  // the two characters agree
                                      | oneLess                     // one changed for the other
                                      | oneLess >> 1  // the word's character has no counterpart
                                      | row.atMost[v - 1] << 1  // the query's has none
                                      | (twoAbove.atMost[v - 1] & swapping));
    }
    return row;
}

// The cells t of the band with first <= t <= last.
unsigned CellsBetween(int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, kBand - 1);
    return first > last ? 0 : (2u << last) - (1u << first);
}

// Whether a word of shortest to longest characters can end within maxEdits of the query,
// going through this row. Through a cell at v edits it can only if its length differs by at
// most maxEdits - v from the length that cell calls for: each character over or short costs
// one more edit. Cell t calls for lengthForFirstCell - t: the query's length plus what the
// node's prefix has over the cell's query prefix.
bool CanEndWithinReach(const Row& row, int maxEdits, int lengthForFirstCell, int shortest,
                       int longest) {
    unsigned reachable = 0;
    for (int v = 0; v <= maxEdits; ++v) {
        const int spare = maxEdits - v;
        reachable |= row.atMost[v] & CellsBetween(lengthForFirstCell - longest - spare,
                                                  lengthForFirstCell - shortest + spare);
    }
    return reachable != 0;
}

// Where each character stands in the query, as the cells of each depth's row see it: bit
// t + 1 of At(d, c) is set when c is the own query character (the last of its prefix) of cell
// t of row d, bit t when c is the query character before that one.
class QueryCharacters {
  public:
    QueryCharacters(std::string_view query, size_t deepest) : byDepth_(deepest + 1) {
        for (size_t depth = 1; depth <= deepest; ++depth) {
            for (int i = 0; i <= kBand; ++i) {
                const auto place = static_cast<ptrdiff_t>(depth) - kHalfBand - 2 + i;
                if (place >= 0 && place < static_cast<ptrdiff_t>(query.size())) {
                    byDepth_[depth][static_cast<unsigned char>(query[place])] |= 1u << i;
                }
            }
        }
    }

    unsigned At(size_t depth, char c) const {
        return byDepth_[depth][static_cast<unsigned char>(c)];
    }

  private:
    std::vector<std::array<uint8_t, 256>> byDepth_;
};

}  // namespace

HeadwordTrie HeadwordTrie::Build(const std::vector<std::string_view>& words) {
    const std::vector<PreorderNode> preorder = BuildPreorder(words, kNoWord);
    // Lay the nodes out level by level: walking the preorder nodes breadth first gives each
    // node its place, and its children the places right after those of its left neighbours.
    HeadwordTrie trie;
    trie.nodes_.reserve(preorder.size() + 1);
    trie.edges_.reserve(preorder.size());
    std::vector<uint32_t> queue;  // preorder index of each laid-out node
    queue.reserve(preorder.size());
    const auto addChildren = [&](uint32_t first, uint32_t end) {
        for (uint32_t child = first; child < end; child = preorder[child].subtreeEnd) {
            const PreorderNode& node = preorder[child];
            queue.push_back(child);
            trie.nodes_.push_back({0, node.word});
            // A word that ends here is the shortest and the longest so far; a node without
            // one starts with an empty range.
            const bool hasWord = node.word != kNoWord;
            trie.edges_.push_back({node.label, hasWord ? node.depth : uint8_t{UINT8_MAX},
                                   hasWord ? node.depth : uint8_t{0}});
        }
    };
    addChildren(0, static_cast<uint32_t>(preorder.size()));
    trie.rootChildCount_ = static_cast<uint32_t>(trie.nodes_.size());
    for (size_t laidOut = 0; laidOut < queue.size(); ++laidOut) {
        const uint32_t original = queue[laidOut];
        trie.nodes_[laidOut].firstChild = static_cast<uint32_t>(trie.nodes_.size());
        addChildren(original + 1, preorder[original].subtreeEnd);
    }
    trie.nodes_.push_back({static_cast<uint32_t>(trie.nodes_.size()), kNoWord});
    // Children lie after their parents, so one backward pass widens each node's range by those
    // of its children.
    for (size_t node = trie.edges_.size(); node-- > 0;) {
        Edge& edge = trie.edges_[node];
        for (uint32_t child = trie.nodes_[node].firstChild;
             child < trie.nodes_[node + 1].firstChild; ++child) {
            edge.shortest = std::min(edge.shortest, trie.edges_[child].shortest);
            edge.longest = std::max(edge.longest, trie.edges_[child].longest);
        }
    }
    return trie;
}

bool HeadwordTrie::FindWithin(std::string_view query, unsigned maxEdits,
                              std::vector<Match>& matches, uint64_t stepBudget) const {
    maxEdits = std::min(maxEdits, kMaxEdits);
    if (query.size() > kMaxWordLength + kMaxEdits) {
        return true;
    }
    // No longer word is within reach, so the walk never goes deeper.
    const size_t deepest = std::min(query.size() + maxEdits, kMaxWordLength);
    if (deepest == 0) {
        return true;  // no word is empty
    }
    const QueryCharacters characters(query, deepest);
    const int reach = static_cast<int>(maxEdits);
    const int lengthForFirstCell = static_cast<int>(query.size()) + kHalfBand;

    // rows[d + 1] is row d; rows[0], before the first, is all out of reach.
    std::array<Row, kMaxWordLength + 2> rows;
    rows[0] = Row{};
    rows[1] = FirstRow();
    struct Siblings {
        uint32_t next;
        uint32_t end;
        unsigned parentMatching;  // the cells whose own query character is the parent's
        // When the row above holds no cell below maxEdits, only a match or a swap keeps a cell
        // within reach: a child can stay only if its character stands at one of these places
        // (bits as in QueryCharacters::At).
        bool matchOnly;
        unsigned places;
    };
    // The walk's path: at each depth, the siblings still to visit there.
    std::array<Siblings, kMaxWordLength + 2> pending;
    pending[1] = {0, rootChildCount_, 0, reach == 0, rows[1].atMost[reach] << 1};
    size_t depth = 1;
    uint64_t steps = 0;  // siblings looked at, whether entered or passed over
    while (depth > 0) {
        if (steps > stepBudget) {
            return false;
        }
        Siblings& siblings = pending[depth];
        if (siblings.matchOnly) {
            const uint32_t from = siblings.next;
            while (siblings.next != siblings.end &&
                   (characters.At(depth, edges_[siblings.next].label) & siblings.places) == 0) {
                ++siblings.next;
            }
            steps += siblings.next - from;
        }
        if (siblings.next == siblings.end) {
            --depth;
            continue;
        }
        const uint32_t number = siblings.next++;
        ++steps;
        const Edge edge = edges_[number];
        const unsigned around = characters.At(depth, edge.label);
        Row& row = rows[depth + 1];
        row = NextRow(rows[depth], rows[depth - 1], around >> 1, around & siblings.parentMatching);
        if (!CanEndWithinReach(row, reach, lengthForFirstCell, edge.shortest, edge.longest)) {
            continue;
        }
        const Node& node = nodes_[number];
        const int endCell = lengthForFirstCell - static_cast<int>(depth);
        if (node.word != kNoWord && endCell >= 0 && endCell < kBand) {
            for (int v = 0; v <= reach; ++v) {
                if ((row.atMost[v] >> endCell & 1u) != 0) {
                    matches.push_back({node.word, static_cast<uint8_t>(v)});
                    break;
                }
            }
        }
        const uint32_t childrenEnd = nodes_[number + 1].firstChild;
        if (node.firstChild != childrenEnd && depth < deepest) {
            const unsigned parentMatching =
                (characters.At(depth + 1, edge.label) >> 1) & kBandCells;
            const bool matchOnly = reach == 0 || row.atMost[reach - 1] == 0;
            const unsigned places =
                row.atMost[reach] << 1 |
                (reach == 0 ? 0u : rows[depth].atMost[reach - 1] & parentMatching);
            ++depth;
            pending[depth] = {node.firstChild, childrenEnd, parentMatching, matchOnly, places};
        }
    }
    return true;
}

}  // namespace websterd
