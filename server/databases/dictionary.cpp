#include "server/databases/dictionary.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <future>
#include <numeric>

#include "server/databases/file_reading.h"
#include "server/databases/index_lines.h"
#include "server/text/gcide_markup.h"
#include "server/text/headword_fold.h"

namespace websterd {
namespace {

bool FileExists(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0;
}

// dictd's own entries describe the database; their headwords begin like these.
bool IsDatabaseDescription(std::string_view foldedWord) {
    return foldedWord.starts_with("00-") || foldedWord.starts_with("00database");
}

// Drops the items from `from` on that repeat an earlier one, keeping the first of each in its
// place. Sorting their positions keeps this n log n however many lines one headword has.
template <typename Item>
void KeepFirstOfEach(std::vector<Item>& items, size_t from, std::vector<uint32_t>& positions) {
    const auto count = static_cast<uint32_t>(items.size() - from);
    if (count < 2) {
        return;
    }
    positions.resize(count);
    std::iota(positions.begin(), positions.end(), 0u);
    const Item* const group = items.data() + from;
    std::stable_sort(positions.begin(), positions.end(),
                     [group](uint32_t a, uint32_t b) { return group[a] < group[b]; });
    std::vector<bool> repeated(count);
    for (uint32_t i = 1; i < count; ++i) {
        repeated[positions[i]] = group[positions[i]] == group[positions[i - 1]];
    }
    size_t kept = from;
    for (uint32_t i = 0; i < count; ++i) {
        if (!repeated[i]) {
            items[kept++] = items[from + i];
        }
    }
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(kept), items.end());
}

// GCIDE describes itself under entries of its own beside dictd's ("00-gcide-short" and the
// like): those mark a database whose text and headwords carry GCIDE's markup.
Markup MarkupOf(const IndexLines& lines) {
    for (uint32_t line = 0; line < lines.Count(); ++line) {
        if (lines.Folded(line).starts_with("00-gcide-")) {
            return Markup::kGcide;
        }
    }
    return Markup::kPlain;
}

}  // namespace

std::unique_ptr<Dictionary> Dictionary::Load(const std::string& basePath, std::string& error) {
    const std::string indexPath = basePath + ".index";
    FileBytes indexText;
    if (!ReadWholeFile(indexPath, indexText, error)) {
        return nullptr;
    }
    const std::string dictzipPath = basePath + ".dict.dz";
    const std::string plainPath = basePath + ".dict";
    const bool dictzip = FileExists(dictzipPath);
    if (!dictzip && !FileExists(plainPath)) {
        error = dictzipPath + " (or " + plainPath + "): " + std::strerror(ENOENT);
        return nullptr;
    }
    std::unique_ptr<Dictionary> dictionary(new Dictionary());
    dictionary->data_ = DataFile::Open(dictzip ? dictzipPath : plainPath, error);
    if (!dictionary->data_) {
        return nullptr;
    }
    if (!dictionary->ReadIndex(std::move(indexText))) {
        error = indexPath + ": no headword could be read";
        return nullptr;
    }
    return dictionary;
}

// A key's length is kept in one byte: no headword is longer than the trie takes, and folding
// never makes one longer.
static_assert(HeadwordTrie::kMaxWordLength <= UINT8_MAX);

bool Dictionary::ReadIndex(FileBytes indexText) {
    const IndexLines lines(indexText.View(), {data_->Size(), HeadwordTrie::kMaxWordLength,
                                              Entry::kMaxOffset, Entry::kMaxLength});
    indexText.bytes.reset();  // the lines hold copies of what they need
    skippedLines_ = lines.SkippedCount();
    firstSkippedLine_ = lines.FirstSkippedLine();
    if (lines.Count() == 0) {
        return false;
    }
    markup_ = MarkupOf(lines);
    words_.reserve(lines.HeadwordBytes());
    keys_.reserve(lines.HeadwordBytes());
    wordStarts_.reserve(lines.Count() + 1);
    keyLengths_.reserve(lines.Count());

    entryStarts_.reserve(lines.Count() + 1);
    entries_.reserve(lines.Count());
    wordStarts_.push_back(0);
    std::string_view lastWord;
    // Lines that differ only in case may point at the same entry; it is shown once.
    std::vector<uint32_t> positions;
    for (const uint32_t line : lines.SortedOrder()) {
        const IndexLines::Read read = lines.At(line);
        const std::string_view foldedWord = read.folded;
        if (foldedWord != lastWord) {  // headwords are never empty
            if (!lastWord.empty()) {
                KeepFirstOfEach(entries_, entryStarts_.back(), positions);
            }
            lastWord = foldedWord;
            AppendWord(read.spelled, read.utf8, foldedWord.size());
            wordStarts_.push_back(static_cast<uint32_t>(words_.size()));
            keys_.append(foldedWord);
            keys_.resize(words_.size());
            keyLengths_.push_back(static_cast<uint8_t>(foldedWord.size()));
            entryStarts_.push_back(static_cast<uint32_t>(entries_.size()));
            listed_.push_back(!IsDatabaseDescription(foldedWord));
        }
        entries_.emplace_back(read.entryOffset, read.entryLength);
    }
    KeepFirstOfEach(entries_, entryStarts_.back(), positions);
    entryStarts_.push_back(static_cast<uint32_t>(entries_.size()));
    for (size_t word = 0; word < listed_.size(); ++word) {
        if (!listed_[word]) {
            unlisted_.push_back(static_cast<uint32_t>(word));
        }
    }
    // The room reserved above for lines whose headwords fold alike is not given back: copying
    // the tables to shrink them took a tenth of the loading, and room never written holds no
    // memory, since the allocator maps buffers this large on their own (websterd_main.cpp).
    listed_.shrink_to_fit();  // grown, not reserved
    // The trie is needed only for spelling suggestions, the suffix index only for patterns:
    // they are built from the finished table while the server already answers the rest.
    trie_ = std::async(std::launch::async, [this] { return BuildTrie(); }).share();
    suffixes_ = std::async(std::launch::async, [this] {
                    return SuffixIndex::Build(static_cast<uint32_t>(WordCount()), KeyOf());
                }).share();
    return true;
}

void Dictionary::AppendWord(std::string_view spelled, std::string_view utf8, size_t keyLength) {
    const size_t start = words_.size();
    if (markup_ == Markup::kGcide) {
        AppendGcideRendered(spelled, words_);
        if (words_.size() - start < keyLength) {
            words_.resize(start);  // a key is kept in its headword's place, so never longer
        }
    }
    if (words_.size() == start) {
        words_.append(spelled);
    }
    // Most headwords are ASCII without a code or an accent: the same in both forms.
    const bool ascii = utf8 == spelled;
    if (ascii &&
        (markup_ != Markup::kGcide || utf8.find_first_of("['") == std::string_view::npos)) {
        return;
    }
    std::string utf8Word =
        markup_ == Markup::kGcide ? RenderGcide(utf8, TextForm::kUtf8) : std::string(utf8);
    if (utf8Word != std::string_view(words_).substr(start)) {
        utf8Words_.emplace_back(static_cast<uint32_t>(wordStarts_.size() - 1), std::move(utf8Word));
    }
}

std::string_view Dictionary::Word(size_t word, TextForm form) const {
    if (form == TextForm::kUtf8) {
        const auto found = std::lower_bound(utf8Words_.begin(), utf8Words_.end(), word,
                                            [](const std::pair<uint32_t, std::string>& kept,
                                               size_t wanted) { return kept.first < wanted; });
        if (found != utf8Words_.end() && found->first == word) {
            return found->second;
        }
    }
    return Word(word);
}

HeadwordTrie Dictionary::BuildTrie() const {
    std::vector<std::string_view> keys;
    keys.reserve(WordCount());
    for (size_t word = 0; word < WordCount(); ++word) {
        keys.push_back(Key(word));
    }
    return HeadwordTrie::Build(keys);
}

SuffixIndex::KeyOf Dictionary::KeyOf() const {
    return [this](uint32_t word) { return Key(word); };
}

std::span<const uint32_t> Dictionary::EndingWith(std::string_view foldedSuffix) const {
    return suffixes_.get().EndingWith(foldedSuffix, KeyOf());
}

std::optional<size_t> Dictionary::Find(std::string_view word) const {
    const std::string key = Fold(word);
    const auto [first, last] = KeyRange(key);
    if (first != last && Key(first).size() == key.size()) {
        return first;
    }
    return std::nullopt;
}

std::pair<size_t, size_t> Dictionary::KeyRange(std::string_view foldedPrefix) const {
    const auto comparePrefix = [&](size_t word) {
        return Key(word).substr(0, foldedPrefix.size()).compare(foldedPrefix);
    };
    size_t low = 0;
    size_t high = WordCount();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (comparePrefix(middle) < 0) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    const size_t first = low;
    high = WordCount();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (comparePrefix(middle) <= 0) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return {first, low};
}

size_t Dictionary::ListedCount(size_t first, size_t last) const {
    const auto from = std::lower_bound(unlisted_.begin(), unlisted_.end(), first);
    const auto to = std::lower_bound(from, unlisted_.end(), last);
    return last - first - static_cast<size_t>(to - from);
}

bool Dictionary::ReadEntries(size_t word, EntryTexts& entries) const {
    entries.texts.clear();
    entries.copies.clear();
    const uint32_t first = entryStarts_[word];
    const uint32_t end = entryStarts_[word + 1];
    for (uint32_t entry = first; entry < end; ++entry) {
        const std::optional<std::string_view> inMemory =
            data_->View(entries_[entry].Offset(), entries_[entry].Length());
        if (!inMemory) {
            break;
        }
        entries.texts.push_back(*inMemory);
    }
    if (entries.texts.size() == end - first) {
        return true;
    }
    // Some text is not in memory (a plain file, or a dictzip file not yet inflated): every
    // entry is read into copies first, and seen there once copies no longer grows.
    entries.texts.clear();
    for (uint32_t entry = first; entry < end; ++entry) {
        if (!data_->Read(entries_[entry].Offset(), entries_[entry].Length(), entries.copies)) {
            return false;
        }
    }
    std::string_view rest = entries.copies;
    for (uint32_t entry = first; entry < end; ++entry) {
        const size_t length = static_cast<size_t>(entries_[entry].Length());
        entries.texts.push_back(rest.substr(0, length));
        rest.remove_prefix(length);
    }
    return true;
}

void Dictionary::WaitUntilBuilt() const {
    trie_.wait();
    suffixes_.wait();
    data_->WaitUntilInMemory();
}

}  // namespace websterd
