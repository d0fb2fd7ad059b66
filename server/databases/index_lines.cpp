#include "server/databases/index_lines.h"

#include <algorithm>

#include "server/databases/index_line.h"
#include "server/databases/thread_share.h"
#include "server/text/ascii_text.h"
#include "server/text/headword_fold.h"
#include "server/text/text_form.h"

namespace websterd {

namespace {

// An index is read in pieces of at least this size side by side, at most kMaxPieces of them:
// reading GCIDE's 200,000 lines is most of the time to its first answer.
constexpr size_t kPieceBytes = 512 * 1024;
constexpr size_t kMaxPieces = 4;

// indexText cut into that many pieces of whole lines, each but the last ending in its LF.
std::vector<std::string_view> CutIntoPieces(std::string_view indexText) {
    const size_t count = ThreadsFor(indexText.size(), kPieceBytes, kMaxPieces);
    std::vector<std::string_view> pieces;
    size_t start = 0;
    for (size_t piece = 1; piece < count && start < indexText.size(); ++piece) {
        const size_t cut = std::max(start, indexText.size() / count * piece);
        const size_t lineFeed = indexText.find('\n', cut);
        if (lineFeed == std::string_view::npos) {
            break;
        }
        pieces.push_back(indexText.substr(start, lineFeed + 1 - start));
        start = lineFeed + 1;
    }
    pieces.push_back(indexText.substr(start));
    return pieces;
}

// The first eight characters of a folded headword as one number, first character highest
// (headwords hold no NUL, so padding short ones with it keeps the order).
uint64_t LeadingEight(std::string_view word) {
    uint64_t value = 0;
    for (size_t i = 0; i < sizeof value; ++i) {
        value = value << 8 | (i < word.size() ? static_cast<unsigned char>(word[i]) : 0u);
    }
    return value;
}

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

IndexLines::IndexLines(std::string_view indexText, const IndexLimits& limits) {
    const std::vector<std::string_view> texts = CutIntoPieces(indexText);
    pieces_.resize(texts.size());
    RunSideBySide(texts.size(), [&](size_t piece) { pieces_[piece].Read(texts[piece], limits); });
    size_t fileLines = 0;
    for (Piece& piece : pieces_) {
        piece.firstLine = static_cast<uint32_t>(count_);
        count_ += piece.lines.size();
        headwordBytes_ += piece.spelled.size();
        if (firstSkipped_ == 0 && piece.firstSkipped != 0) {
            firstSkipped_ = fileLines + piece.firstSkipped;
        }
        skipped_ += piece.skipped;
        fileLines += piece.fileLines;
    }
}

void IndexLines::Piece::Read(std::string_view text, const IndexLimits& limits) {
    // Index lines are about twenty bytes long, a headword about half of that; a file of shorter
    // lines only makes the tables grow.
    lines.reserve(text.size() / 16 + 1);
    leading.reserve(text.size() / 16 + 1);
    spelled.reserve(text.size() / 2);
    folded.reserve(text.size() / 2);
    size_t at = 0;
    size_t lineNumber = 0;
    while (at < text.size()) {
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view lineText = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        if (lineText.empty()) {
            continue;
        }
        const std::optional<IndexLine> line = ParseIndexLine(lineText);
        const size_t start = spelled.size();
        const size_t foldedStart = folded.size();
        const size_t utf8Start = utf8.size();
        if (line) {
            AppendAscii(line->headword, spelled);
            AppendFolded(std::string_view(spelled).substr(start), folded);
            if (!IsAscii(line->headword)) {
                AppendInForm(line->headword, TextForm::kUtf8, utf8);
            }
        }
        const size_t length = spelled.size() - start;
        const size_t foldedLength = folded.size() - foldedStart;
        // A headword of nothing but apostrophes folds to nothing.
        if (!line || foldedLength == 0 || length > limits.maxWordLength ||
            line->offset > limits.textSize || line->length > limits.textSize - line->offset ||
            line->offset > limits.maxEntryOffset || line->length > limits.maxEntryLength) {
            spelled.resize(start);
            folded.resize(foldedStart);
            utf8.resize(utf8Start);
            if (skipped++ == 0) {
                firstSkipped = lineNumber;
            }
            continue;
        }
        lines.push_back({static_cast<uint32_t>(start), static_cast<uint32_t>(length),
                         static_cast<uint32_t>(foldedStart), static_cast<uint32_t>(foldedLength),
                         static_cast<uint32_t>(utf8Start),
                         static_cast<uint32_t>(utf8.size() - utf8Start), line->offset,
                         line->length});
        leading.push_back(LeadingEight(std::string_view(folded).substr(foldedStart)));
    }
    fileLines = lineNumber;
}

std::vector<uint32_t> IndexLines::SortedOrder() const {
    const auto count = static_cast<uint32_t>(count_);
    // Most comparisons are settled by the first eight characters, compared as one number.
    std::vector<uint64_t> leading;
    leading.reserve(count);
    for (const Piece& piece : pieces_) {
        leading.insert(leading.end(), piece.leading.begin(), piece.leading.end());
    }
    const auto precedes = [&](uint32_t a, uint32_t b) {
        if (leading[a] != leading[b]) {
            return leading[a] < leading[b];
        }
        const int comparison = Folded(a).compare(Folded(b));
        return comparison != 0 ? comparison < 0 : a < b;
    };
    // dictd writes its index in an order of its own (blanks and punctuation left out) that
    // mostly agrees with this one. The lines that already stand in order make one run; the
    // few others, and each line just before one that falls back, are sorted on their own and
    // merged in.
    std::vector<uint32_t> inOrder;
    std::vector<uint32_t> outOfOrder;
    inOrder.reserve(count);
    for (uint32_t line = 0; line < count; ++line) {
        const bool afterRun = inOrder.empty() || precedes(inOrder.back(), line);
        const bool beforeNext = line + 1 == count || precedes(line, line + 1);
        (afterRun && beforeNext ? inOrder : outOfOrder).push_back(line);
    }
    std::sort(outOfOrder.begin(), outOfOrder.end(), precedes);
    std::vector<uint32_t> order(count);
    std::merge(inOrder.begin(), inOrder.end(), outOfOrder.begin(), outOfOrder.end(), order.begin(),
               precedes);
    return order;
}

}  // namespace websterd
