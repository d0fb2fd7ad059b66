#include "server/index_lines.h"

#include <algorithm>

#include "server/ascii_text.h"
#include "server/index_line.h"

namespace websterd {

IndexLines::IndexLines(std::string_view indexText, const IndexLimits& limits) {
    lines_.reserve(static_cast<size_t>(std::count(indexText.begin(), indexText.end(), '\n')) + 1);
    spelled_.reserve(indexText.size() / 2);  // a headword is about half its index line
    folded_.reserve(indexText.size() / 2);
    size_t at = 0;
    while (at < indexText.size()) {
        const size_t end = std::min(indexText.find('\n', at), indexText.size());
        const std::string_view text = indexText.substr(at, end - at);
        at = end + 1;
        if (text.empty()) {
            continue;
        }
        const std::optional<IndexLine> line = ParseIndexLine(text);
        const size_t start = spelled_.size();
        if (line) {
            AppendAscii(line->headword, spelled_);
        }
        const size_t length = spelled_.size() - start;
        if (!line || length == 0 || length > limits.maxWordLength ||
            line->offset > limits.textSize || line->length > limits.textSize - line->offset ||
            line->offset > limits.maxEntryOffset || line->length > limits.maxEntryLength) {
            spelled_.resize(start);
            ++skipped_;
            continue;
        }
        lines_.push_back({static_cast<uint32_t>(start), static_cast<uint32_t>(length), line->offset,
                          line->length});
        for (size_t i = start; i < spelled_.size(); ++i) {
            folded_.push_back(FoldCase(spelled_[i]));
        }
    }
}

std::vector<uint32_t> IndexLines::SortedOrder() const {
    // Most comparisons are settled by the first eight characters, compared as one number
    // (headwords hold no NUL, so padding short ones with it keeps the order).
    struct SortKey {
        uint64_t leadingCharacters;
        uint32_t line;
    };
    std::vector<SortKey> keys(lines_.size());
    for (uint32_t line = 0; line < lines_.size(); ++line) {
        const std::string_view word = Folded(line);
        uint64_t leading = 0;
        for (size_t i = 0; i < 8; ++i) {
            leading = leading << 8 | (i < word.size() ? static_cast<unsigned char>(word[i]) : 0);
        }
        keys[line] = {leading, line};
    }
    std::sort(keys.begin(), keys.end(), [&](const SortKey& a, const SortKey& b) {
        if (a.leadingCharacters != b.leadingCharacters) {
            return a.leadingCharacters < b.leadingCharacters;
        }
        const int comparison = Folded(a.line).compare(Folded(b.line));
        return comparison != 0 ? comparison < 0 : a.line < b.line;
    });
    std::vector<uint32_t> order(keys.size());
    std::transform(keys.begin(), keys.end(), order.begin(),
                   [](const SortKey& key) { return key.line; });
    return order;
}

}  // namespace websterd
