#pragma once

// The word picker: given one line of the output pane and the caret's offset in it, finds the
// word the caret stands in, the way a click in the transcript chooses the next word to look
// up. Words are separated by the blank alone; punctuation right before the next blank is
// stripped. Works on bytes (8-bit text) and knows nothing of widgets: the output pane's
// event filter fetches the line and writes the result into the word box.

#include <cstddef>
#include <optional>

namespace lexidor {

// The line is copied into a buffer of this size, as the pane hands out lines: at most
// kLineBufferSize - 1 characters of a line are seen.
constexpr int kLineBufferSize = 1024;
// The largest caret offset in its line that is picked from.
constexpr int kLargestPickOffset = kLineBufferSize - 2;

enum class CharClass { WhiteSpace, Punctuation, Other };

// Classes by the byte's unsigned code: 9-13 and 32 are white space; 33-47, 58-64, 91-96 and
// 123-126 punctuation; everything else (digits, letters, controls, 127, 128-255) neither.
CharClass ClassOf(unsigned char code);

// Where the picked word lies in the line. The word is given by place rather than as text so
// that the caller can take it from its own copy of the line, in whatever encoding it keeps.
struct WordSpan {
    std::size_t start;
    std::size_t length;

    friend bool operator==(const WordSpan&, const WordSpan&) = default;
};

// line holds lineLength characters without the line break (it need not be NUL-terminated);
// offset is the caret's position counted from the line's start. Returns the picked word, which
// may be empty (a caret after a trailing blank), or nullopt when nothing is picked: an empty
// line, an offset outside 0..kLargestPickOffset, or a caret on white space or punctuation.
std::optional<WordSpan> PickWord(const char* line, std::size_t lineLength, int offset);

}  // namespace lexidor
