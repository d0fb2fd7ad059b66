// The readable lines of a whole ".index" file: each one's headword in its 7-bit form and folded
// (headword_fold.h), and its entry's place in the text, in file order; and the order that sorts
// them by folded headword. Lines that cannot be read (index_line.h), whose headword is too long
// once made 7-bit or has nothing left once folded, or whose entry lies outside the text or past
// the given limits are passed over and counted. Grouping the lines into headwords is the
// dictionary's business (dictionary.h).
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

    size_t Count() const { return lines_.size(); }
    size_t SkippedCount() const { return skipped_; }
    // The first skipped line's number in the file, counting from 1; 0 when none was.
    size_t FirstSkippedLine() const { return firstSkipped_; }
    size_t HeadwordBytes() const { return spelled_.size(); }  // of all lines together

    std::string_view Spelled(uint32_t line) const { return Spelled(lines_[line]); }
    std::string_view Folded(uint32_t line) const {
        return std::string_view(folded_).substr(lines_[line].foldedStart,
                                                lines_[line].foldedLength);
    }
    uint64_t EntryOffset(uint32_t line) const { return lines_[line].entryOffset; }
    uint64_t EntryLength(uint32_t line) const { return lines_[line].entryLength; }

    // The line numbers sorted by folded headword (byte by byte), the lines of one headword in
    // file order.
    std::vector<uint32_t> SortedOrder() const;

  private:
    struct Line {
        uint32_t start;  // where the headword begins in spelled_
        uint32_t length;
        uint32_t foldedStart;  // and in folded_
        uint32_t foldedLength;
        uint64_t entryOffset;
        uint64_t entryLength;
    };

    IndexLines() = default;  // a piece of a file, filled by ReadLines

    // Reads the lines of indexText, whole lines of a file, one after another on this thread.
    void ReadLines(std::string_view indexText, const IndexLimits& limits);
    // Takes over the lines of the piece of the file that follows the lines read so far.
    void Append(const IndexLines& piece);

    std::string_view Spelled(const Line& line) const {
        return std::string_view(spelled_).substr(line.start, line.length);
    }
    // Fills folded_ and each line's place in it, passing over the lines that fold to nothing.
    void FoldHeadwords();

    std::vector<Line> lines_;
    std::string spelled_;  // the 7-bit headwords, one after another
    std::string folded_;   // the same, folded
    size_t skipped_ = 0;
    size_t firstSkipped_ = 0;
    size_t fileLines_ = 0;  // the lines read, blank and skipped ones included
};

}  // namespace websterd
