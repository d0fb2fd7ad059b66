// The readable lines of a whole ".index" file: each one's headword in its 7-bit form and folded
// (headword_fold.h), and in UTF-8 where that differs, and its entry's place in the text, in file
// order; and the order that sorts them by folded headword. Lines that cannot be read
// (index_line.h), whose headword is too long once made 7-bit or has nothing left once folded, or
// whose entry lies outside the text or past the given limits are passed over and counted. Grouping
// the lines into headwords is the dictionary's business (dictionary.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace websterd {

struct IndexLimits {
    uint64_t textSize;     // the data file's size: every entry lies within it
    size_t maxWordLength;  // of a headword, made 7-bit
    uint64_t maxEntryOffset;
    uint64_t maxEntryLength;
};

class IndexLines {
  public:
    IndexLines(std::string_view indexText, const IndexLimits& limits);

    // The lines kept are numbered 0 .. Count() - 1 in file order.
    size_t Count() const { return count_; }
    size_t SkippedCount() const { return skipped_; }
    // The first skipped line's number in the file, counting from 1; 0 when none was.
    size_t FirstSkippedLine() const { return firstSkipped_; }
    size_t HeadwordBytes() const { return headwordBytes_; }  // of all lines together

    // What one line gives: its headword in its 7-bit form, in UTF-8 (text_form.h) and folded,
    // and its entry's place.
    struct Read {
        std::string_view spelled;
        std::string_view utf8;
        std::string_view folded;
        uint64_t entryOffset;
        uint64_t entryLength;
    };
    Read At(uint32_t line) const {
        const Piece& piece = PieceOf(line);
        const Line& read = piece.lines[line - piece.firstLine];
        const std::string_view spelled =
            std::string_view(piece.spelled).substr(read.start, read.length);
        return {spelled,
                read.utf8Length == 0
                    ? spelled
                    : std::string_view(piece.utf8).substr(read.utf8Start, read.utf8Length),
                std::string_view(piece.folded).substr(read.foldedStart, read.foldedLength),
                read.entryOffset, read.entryLength};
    }
    // Its folded headword alone, as the sort compares it.
    std::string_view Folded(uint32_t line) const {
        const Piece& piece = PieceOf(line);
        const Line& read = piece.lines[line - piece.firstLine];
        return std::string_view(piece.folded).substr(read.foldedStart, read.foldedLength);
    }

    // The line numbers sorted by folded headword (byte by byte), the lines of one headword in
    // file order.
    std::vector<uint32_t> SortedOrder() const;

  private:
    struct Line {
        uint32_t start;  // where the headword begins in its piece's spelled
        uint32_t length;
        uint32_t foldedStart;  // and in its folded
        uint32_t foldedLength;
        // And in its piece's utf8; a length of 0 when the headword is ASCII already.
        uint32_t utf8Start;
        uint32_t utf8Length;
        uint64_t entryOffset;
        uint64_t entryLength;
    };

    // A stretch of whole lines of the file, read on its own thread. The pieces are kept as
    // they were read: copying them into one table took longer than reading them.
    struct Piece {
        // Reads the lines of text one after another, each headword made 7-bit and folded, and
        // the first characters of each folded headword (see SortedOrder).
        void Read(std::string_view text, const IndexLimits& limits);

        std::vector<Line> lines;
        std::string spelled;  // the 7-bit headwords, one after another
        std::string folded;   // the same, folded
        std::string utf8;     // the headwords that are not ASCII, in UTF-8
        std::vector<uint64_t> leading;
        uint32_t firstLine = 0;  // the number of its first line among all pieces' lines
        size_t skipped = 0;
        size_t firstSkipped = 0;  // counting from the piece's first line, as in the whole file
        size_t fileLines = 0;     // the lines read, blank and skipped ones included
    };

    // There are at most a few pieces, so finding a line's is a short walk.
    const Piece& PieceOf(uint32_t line) const {
        size_t piece = pieces_.size() - 1;
        while (line < pieces_[piece].firstLine) {
            --piece;
        }
        return pieces_[piece];
    }

    std::vector<Piece> pieces_;
    size_t count_ = 0;
    size_t skipped_ = 0;
    size_t firstSkipped_ = 0;
    size_t headwordBytes_ = 0;
};

}  // namespace websterd
