#include "app/word_picker.h"

#include <algorithm>
#include <cstring>

namespace lexidor {

CharClass ClassOf(unsigned char code) {
    if ((code >= 9 && code <= 13) || code == 32) {
        return CharClass::WhiteSpace;
    }
    if ((code >= 33 && code <= 47) || (code >= 58 && code <= 64) || (code >= 91 && code <= 96) ||
        (code >= 123 && code <= 126)) {
        return CharClass::Punctuation;
    }
    return CharClass::Other;
}

std::optional<WordSpan> PickWord(const char* line, std::size_t lineLength, int offset) {
    if (offset < 0 || offset > kLargestPickOffset || lineLength == 0) {
        return std::nullopt;
    }
    // The buffer is filled the way the pane copies a line out: at most 1023 characters, then
    // a NUL of our own, so every scan below stops inside it.
    char lineBuffer[kLineBufferSize];
    const std::size_t copied = std::min<std::size_t>(lineLength, kLineBufferSize - 1);
    std::memcpy(lineBuffer, line, copied);
    lineBuffer[copied] = '\0';
    // A caret past the copied text (possible only for callers that pass a short line) stands
    // on the NUL, like a caret at the line's end.
    const std::size_t caret = std::min<std::size_t>(static_cast<std::size_t>(offset), copied);

    // A caret at the very end of the line stands on the NUL, which belongs to neither class,
    // so it picks the last word of the line.
    if (ClassOf(static_cast<unsigned char>(lineBuffer[caret])) != CharClass::Other) {
        return std::nullopt;
    }

    std::size_t start = caret;
    while (start > 0 && lineBuffer[start] != ' ') {
        --start;
    }
    if (lineBuffer[start] == ' ') {
        ++start;
    }

    // Punctuation is stripped from the word's end only where a blank ends the word; a word that
    // runs to the end of the line keeps it, full stop and all. The caret's own character is not
    // punctuation, so the stripping never reaches below it.
    if (char* blank = std::strchr(lineBuffer + start, ' ')) {
        *blank = '\0';
        for (char* last = blank - 1;
             ClassOf(static_cast<unsigned char>(*last)) == CharClass::Punctuation; --last) {
            *last = '\0';
        }
    }
    return WordSpan{start, std::strlen(lineBuffer + start)};
}

}  // namespace lexidor
