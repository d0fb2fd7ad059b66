#include "server/index_lines.h"

#include <algorithm>
#include <thread>

#include "server/ascii_text.h"
#include "server/headword_fold.h"
#include "server/index_line.h"

namespace websterd {

namespace {

// An index is read in pieces of at least this size side by side, at most kMaxPieces of them:
// reading GCIDE's 200,000 lines is most of the time to its first answer.
constexpr size_t kPieceBytes = 512 * 1024;
constexpr size_t kMaxPieces = 4;

// indexText cut into that many pieces of whole lines, each but the last ending in its LF.
std::vector<std::string_view> CutIntoPieces(std::string_view indexText) {
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t count =
        std::clamp(indexText.size() / kPieceBytes, size_t{1}, std::min(kMaxPieces, cores));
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

}  // namespace

IndexLines::IndexLines(std::string_view indexText, const IndexLimits& limits) {
    const std::vector<std::string_view> pieces = CutIntoPieces(indexText);
    if (pieces.size() == 1) {
        ReadLines(indexText, limits);
        return;
    }
    std::vector<IndexLines> read;
    read.reserve(pieces.size());
    for (size_t piece = 0; piece < pieces.size(); ++piece) {
        read.push_back(IndexLines());
    }
    std::vector<std::thread> readers;
    for (size_t piece = 1; piece < pieces.size(); ++piece) {
        readers.emplace_back([&, piece] { read[piece].ReadLines(pieces[piece], limits); });
    }
    read[0].ReadLines(pieces[0], limits);
    for (std::thread& reader : readers) {
        reader.join();
    }
    size_t lineCount = 0;
    size_t spelledBytes = 0;
    size_t foldedBytes = 0;
    for (const IndexLines& piece : read) {
        lineCount += piece.lines_.size();
        spelledBytes += piece.spelled_.size();
        foldedBytes += piece.folded_.size();
    }
    lines_.reserve(lineCount);
    spelled_.reserve(spelledBytes);
    folded_.reserve(foldedBytes);
    for (const IndexLines& piece : read) {
        Append(piece);
    }
}

void IndexLines::ReadLines(std::string_view indexText, const IndexLimits& limits) {
    // Index lines are about twenty bytes long, a headword about half of that; a file of shorter
    // lines only makes the tables grow.
    lines_.reserve(indexText.size() / 16 + 1);
    spelled_.reserve(indexText.size() / 2);
    size_t at = 0;
    size_t lineNumber = 0;
    while (at < indexText.size()) {
        const size_t end = std::min(indexText.find('\n', at), indexText.size());
        const std::string_view text = indexText.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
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
            if (skipped_++ == 0) {
                firstSkipped_ = lineNumber;
            }
            continue;
        }
        lines_.push_back({static_cast<uint32_t>(start), static_cast<uint32_t>(length), 0, 0,
                          line->offset, line->length});
    }
    fileLines_ = lineNumber;
    FoldHeadwords();
}

void IndexLines::Append(const IndexLines& piece) {
    if (firstSkipped_ == 0 && piece.firstSkipped_ != 0) {
        firstSkipped_ = fileLines_ + piece.firstSkipped_;
    }
    skipped_ += piece.skipped_;
    fileLines_ += piece.fileLines_;
    const auto spelledBase = static_cast<uint32_t>(spelled_.size());
    const auto foldedBase = static_cast<uint32_t>(folded_.size());
    spelled_ += piece.spelled_;
    folded_ += piece.folded_;
    for (Line line : piece.lines_) {
        line.start += spelledBase;
        line.foldedStart += foldedBase;
        lines_.push_back(line);
    }
}

void IndexLines::FoldHeadwords() {
    // Folding never makes a headword longer, so all of them fit in as much room as their 7-bit
    // forms take, written one after another.
    folded_.resize(spelled_.size());
    char* const begin = folded_.data();
    char* to = begin;
    size_t kept = 0;
    for (const Line& line : lines_) {
        char* const end = FoldInto(Spelled(line), to);
        if (end == to) {  // nothing but apostrophes
            ++skipped_;
            continue;
        }
        Line& keptLine = lines_[kept++];
        keptLine = line;
        keptLine.foldedStart = static_cast<uint32_t>(to - begin);
        keptLine.foldedLength = static_cast<uint32_t>(end - to);
        to = end;
    }
    lines_.resize(kept);
    folded_.resize(static_cast<size_t>(to - begin));
}

std::vector<uint32_t> IndexLines::SortedOrder() const {
    const auto count = static_cast<uint32_t>(lines_.size());
    // Most comparisons are settled by the first eight characters, compared as one number
    // (headwords hold no NUL, so padding short ones with it keeps the order).
    std::vector<uint64_t> leading(count);
    for (uint32_t line = 0; line < count; ++line) {
        const std::string_view word = Folded(line);
        for (size_t i = 0; i < sizeof(uint64_t); ++i) {
            leading[line] =
                leading[line] << 8 | (i < word.size() ? static_cast<unsigned char>(word[i]) : 0u);
        }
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
