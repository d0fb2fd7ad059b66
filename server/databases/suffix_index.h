// The headwords of one dictionary in the order of their keys read backwards, so that those
// whose keys end with a given text stand side by side and are found by two binary searches:
// a pattern such as "*ness" then looks at the words that end in "ness" instead of at every
// headword. It holds only word numbers; the keys stay with the dictionary, which hands them
// in through a function both when the index is built and when it is searched.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace websterd {

class SuffixIndex {
  public:
    using KeyOf = std::function<std::string_view(uint32_t word)>;

    // Orders the words 0 .. wordCount - 1 by their keys read backwards.
    static SuffixIndex Build(uint32_t wordCount, const KeyOf& keyOf);

    // The words whose keys end with suffix (all of them for an empty one), in the index's
    // order, not in word order.
    std::span<const uint32_t> EndingWith(std::string_view suffix, const KeyOf& keyOf) const;

  private:
    std::vector<uint32_t> words_;
};

}  // namespace websterd
