#pragma once

// How much of one reply the client takes: a server can send lines without end, and every line
// it sends costs transcript or word-list memory. A reply is the bytes after the previous
// end-of-response mark up to its own mark. One that goes past a bound is not taken further.
//
// The bounds are far above what a real dictionary sends: GCIDE's longest entry and a list of
// 500 endings are each well inside them.

#include <cstdint>

namespace lexidor {

struct ReplyBounds {
    static constexpr uint32_t kMaxBytes = 8 * 1024 * 1024;  // before the mark
    static constexpr uint32_t kMaxLines = 100'000;
    static constexpr uint32_t kMaxWords = 10'000;  // candidate words for the word list
};

// Which bound a reply went past.
enum class ReplyBound { kBytes, kLines, kWords };

}  // namespace lexidor
