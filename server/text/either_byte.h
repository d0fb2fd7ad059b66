// Finding, left to right, where either of two bytes next lies in a text, for the passes that
// copy text up to each of a few marks (GCIDE's codes and apostrophes, the braces of cross
// references). Each byte's next place is looked for with memchr, and again only once the place
// found last is passed, so a text in which the marks are few is scanned at memchr's speed
// rather than a byte at a time. It knows nothing of what the bytes mean.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace websterd {

class EitherByte {
  public:
    EitherByte(std::string_view text, char first, char second)
        : text_(text), bytes_{first, second}, next_{Find(first, 0), Find(second, 0)} {}

    // The place of the first of the two bytes at or after at; the text's size when neither
    // lies there.
    size_t NextFrom(size_t at) {
        for (size_t i = 0; i < bytes_.size(); ++i) {
            if (next_[i] < at) {
                next_[i] = Find(bytes_[i], at);
            }
        }
        return std::min(next_[0], next_[1]);
    }

  private:
    size_t Find(char byte, size_t at) const {
        if (at >= text_.size()) {
            return text_.size();
        }
        const void* found = std::memchr(text_.data() + at, byte, text_.size() - at);
        return found == nullptr
                   ? text_.size()
                   : static_cast<size_t>(static_cast<const char*>(found) - text_.data());
    }

    std::string_view text_;
    std::array<char, 2> bytes_;
    // Where each byte was found last; the text's size when it lies nowhere after.
    std::array<size_t, 2> next_;
};

}  // namespace websterd
