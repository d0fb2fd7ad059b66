/*
 * Each word is folded in one pass that writes through a moving pointer, with a known letter code
 * replaced by its spelling. SpelledLengthOf walks the word by the same rules to turn a folded
 * length back into a spelled one, so the two walks must change together.
 */
#include "server/text/headword_fold.h"

#include "server/text/ascii_text.h"
#include "server/text/gcide_markup.h"

namespace websterd {
namespace {

// The row of the code that begins at word[at] (a '['), or null; end is set to where it ends.
const GcideCode* CodeAt(std::string_view word, size_t at, size_t& end) {
    const size_t close = word.find(']', at);
    if (close == std::string_view::npos) {
        return nullptr;
    }
    // Set even when the code proves unknown, so callers must go by the row returned.
    end = close + 1;
    return FindGcideCode(word.substr(at + 1, close - at - 1));
}

char* FoldPlainInto(std::string_view text, char* to) {
    for (const char c : text) {
        *to = FoldCase(c);
        // An apostrophe is written but not stepped past, so the next character overwrites it.
        to += c != '\'' ? 1 : 0;
    }
    return to;
}

}  // namespace

char* FoldInto(std::string_view word, char* to) {
    for (size_t at = 0; at < word.size(); ++at) {
        const char c = word[at];
        size_t end = 0;
        const GcideCode* row = c == '[' ? CodeAt(word, at, end) : nullptr;
        if (row != nullptr) {
            to = FoldPlainInto(row->text, to);  // never longer than the code
            // In "Na["i]f" the code starts at 2 and end is 6; the loop's own step then lands on
            // the "f".
            at = end - 1;
            continue;
        }
        *to = FoldCase(c);
        to += c != '\'' ? 1 : 0;
    }
    return to;
}

void AppendFolded(std::string_view word, std::string& out) {
    const size_t start = out.size();
    // Resizing may move out's characters, so word must not view them.
    out.resize(start + word.size());
    char* const end = FoldInto(word, out.data() + start);
    out.resize(static_cast<size_t>(end - out.data()));
}

std::string Fold(std::string_view word) {
    std::string folded;
    AppendFolded(word, folded);
    return folded;
}

size_t SpelledLengthOf(std::string_view word, size_t foldedLength) {
    size_t folded = 0;
    size_t at = 0;
    char piece[16];  // a code's text, folded
    // For "Caf'e", 3 gives 3, before the apostrophe, and 4 gives 5.
    while (at < word.size() && folded < foldedLength) {
        size_t end = at + 1;
        const GcideCode* row = word[at] == '[' ? CodeAt(word, at, end) : nullptr;
        const std::string_view spelled = row != nullptr ? row->text : word.substr(at, 1);
        folded += static_cast<size_t>(FoldPlainInto(spelled, piece) - piece);
        at = row != nullptr ? end : at + 1;
    }
    return at;
}

}  // namespace websterd
