#include "server/headword_fold.h"

#include "server/ascii_text.h"

namespace websterd {
namespace {

// Folds the character at word[at] onto out and returns where the next one begins.
size_t FoldNext(std::string_view word, size_t at, std::string& out) {
    const char c = word[at];
    if (c != '\'') {
        out.push_back(FoldCase(c));
    }
    return at + 1;
}

}  // namespace

void AppendFolded(std::string_view word, std::string& out) {
    // Every headword of a database is folded at load: written in place, without a check of
    // the string's capacity per character.
    const size_t start = out.size();
    out.resize(start + word.size());
    char* to = out.data() + start;
    for (const char c : word) {
        *to = FoldCase(c);
        to += c != '\'' ? 1 : 0;
    }
    out.resize(static_cast<size_t>(to - out.data()));
}

std::string Fold(std::string_view word) {
    std::string folded;
    folded.reserve(word.size());
    AppendFolded(word, folded);
    return folded;
}

size_t SpelledLengthOf(std::string_view word, size_t foldedLength) {
    std::string folded;
    size_t at = 0;
    while (at < word.size() && folded.size() < foldedLength) {
        at = FoldNext(word, at, folded);
    }
    return at;
}

}  // namespace websterd
