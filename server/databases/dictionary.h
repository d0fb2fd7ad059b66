// One dictd-format database, loaded once and then only read, by any number of threads.
//
// The ".index" file is read whole at start-up into a compact table of headwords sorted by
// their folded form (headword_fold.h), each with the entries that the index gives for it, in
// index order; the text itself stays in the ".dict" file and is read on demand, or is inflated
// from the ".dict.dz" file into memory in the background (data_file.h).
// Each headword is kept twice: in its 7-bit form (rendered for reading where the database is
// written in GCIDE's markup), so that every word a client is sent is one it can send back, and
// folded once here, so that lookups compare keys without folding them again. The few whose
// UTF-8 form (rendered the same way) differs from the 7-bit one are kept in that form too.
// Lines whose headwords fold alike make one headword with several entries. Searching
// (spelling, patterns, completion) lives in word_search.h; replies in webster_session.h.
#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/databases/data_file.h"
#include "server/databases/file_reading.h"
#include "server/databases/headword_trie.h"
#include "server/databases/suffix_index.h"
#include "server/text/gcide_markup.h"
#include "server/text/text_form.h"

namespace websterd {

// The texts of a headword's entries as Dictionary::ReadEntries gives them: views of the text in
// memory where it lies there (no copy made), else of copies read into copies. The views live as
// long as this and the dictionary do.
struct EntryTexts {
    std::vector<std::string_view> texts;
    std::string copies;
};

class Dictionary {
  public:
    // Loads basePath + ".index" and basePath + ".dict.dz" (or, when that is missing,
    // basePath + ".dict"). On failure returns null and says why, naming the file, in error.
    // Index lines that cannot be read, whose headword is too long to be sent, or whose entry
    // lies outside the text or is over 16 MB are passed over and counted in SkippedLines().
    static std::unique_ptr<Dictionary> Load(const std::string& basePath, std::string& error);

    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;

    size_t WordCount() const { return wordStarts_.size() - 1; }

    // The headword with the given number (0 .. WordCount() - 1), numbered in folded order.
    std::string_view Word(size_t word) const { return Part(words_, word); }

    // The same in the form a protocol sends (text_form.h).
    std::string_view Word(size_t word, TextForm form) const;

    // Its folded form, the key that it is sorted and compared by.
    std::string_view Key(size_t word) const {
        return std::string_view(keys_).substr(wordStarts_[word], keyLengths_[word]);
    }

    // False for the database's own description ("00-database-info" and the like): those can be
    // defined by name but are never offered as a candidate word.
    bool IsListed(size_t word) const { return listed_[word]; }

    // How many of the headwords [first, last) are listed, counted without a walk over them.
    size_t ListedCount(size_t first, size_t last) const;

    // The headword that folds like word.
    std::optional<size_t> Find(std::string_view word) const;

    // The headwords [first, last) whose keys begin with foldedPrefix, a prefix folded already
    // (folding a folded text again need not keep it).
    std::pair<size_t, size_t> KeyRange(std::string_view foldedPrefix) const;

    // The text of each entry of a headword, in index order, in place of what entries held;
    // false when one cannot be read.
    bool ReadEntries(size_t word, EntryTexts& entries) const;

    // The headwords as a trie for spelling suggestions. It is built in the background after
    // loading; the first callers wait for it.
    const HeadwordTrie& Trie() const { return trie_.get(); }

    // The headwords whose keys end with foldedSuffix, in no useful order. The index behind it
    // is built in the background after loading, as the trie is.
    std::span<const uint32_t> EndingWith(std::string_view foldedSuffix) const;

    // Returns once what is built in the background after loading is there: the trie, the
    // suffix index and the text of a dictzip file in memory.
    void WaitUntilBuilt() const;

    size_t SkippedLines() const { return skippedLines_; }
    // The number of the first such line in the file, counting from 1; 0 when none was.
    size_t FirstSkippedLine() const { return firstSkippedLine_; }

    // The markup that the database's text and headwords are written in. Its headwords are
    // kept rendered (gcide_markup.h): the words a client is sent read well.
    Markup TextMarkup() const { return markup_; }

  private:
    Dictionary() = default;
    bool ReadIndex(FileBytes indexText);
    // Appends a headword to words_, rendered in the database's markup, and keeps its UTF-8 form
    // (given as the index spells it) when that differs.
    void AppendWord(std::string_view spelled, std::string_view utf8, size_t keyLength);
    HeadwordTrie BuildTrie() const;
    SuffixIndex::KeyOf KeyOf() const;

    std::string_view Part(const std::string& text, size_t word) const {
        return std::string_view(text).substr(wordStarts_[word],
                                             wordStarts_[word + 1] - wordStarts_[word]);
    }

    // An entry's place in the text, packed: the offset in the high 40 bits, the length in the
    // low 24 (a text of up to a terabyte, entries of up to 16 MB).
    class Entry {
      public:
        static constexpr unsigned kLengthBits = 24;
        static constexpr uint64_t kMaxLength = (uint64_t{1} << kLengthBits) - 1;
        static constexpr uint64_t kMaxOffset = (uint64_t{1} << (64 - kLengthBits)) - 1;

        Entry(uint64_t offset, uint64_t length) : packed_(offset << kLengthBits | length) {}
        uint64_t Offset() const { return packed_ >> kLengthBits; }
        uint64_t Length() const { return packed_ & kMaxLength; }
        auto operator<=>(const Entry&) const = default;

      private:
        uint64_t packed_;
    };

    std::unique_ptr<DataFile> data_;
    std::string words_;                 // the headwords, one after another
    std::vector<uint32_t> wordStarts_;  // where each begins in words_; one more at the end
    // Each headword's key in the same place as the headword in words_ (a key is never longer;
    // the rest of its place is left unused), and its length.
    std::string keys_;
    std::vector<uint8_t> keyLengths_;
    std::vector<uint32_t> entryStarts_;  // each headword's first entry; one more at the end
    std::vector<Entry> entries_;
    std::vector<bool> listed_;
    // The headwords whose UTF-8 form is not their 7-bit one, by number, in order.
    std::vector<std::pair<uint32_t, std::string>> utf8Words_;
    std::vector<uint32_t> unlisted_;  // the headwords not listed, in order; there are few
    // Built from the table above in the background; declared after it, so that it is waited
    // for before the table is freed.
    std::shared_future<HeadwordTrie> trie_;
    std::shared_future<SuffixIndex> suffixes_;
    size_t skippedLines_ = 0;
    size_t firstSkippedLine_ = 0;
    Markup markup_ = Markup::kPlain;
};

}  // namespace websterd
