// Loading a dictd database: the headword table, several entries per headword, damaged index
// lines passed over, damaged or missing files reported by name.
#include "server/databases/dictionary.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "server/text/headword_fold.h"
#include "server/webster/webster_session.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/tiny_dictionary.h"

namespace websterd {
namespace {

using lexidor::test_support::DataFormat;
using lexidor::test_support::DictdBase64;
using lexidor::test_support::ScratchFolder;
using lexidor::test_support::WriteTinyDictionary;

// Loads small dictd databases written on the spot and checks the headword table that comes out,
// then the same data served through Databases and a WebsterSession. An index line is a headword,
// an offset and a length separated by tabs, the numbers in dictd's base-64 digits, where A is 0, B
// is 1 and C is 2. Load folds and sorts the headwords, and a word's place in that order is the
// number by which its entries are read. Texts puts the entries of one word in brackets side by
// side, so their count, order and content show in a single string.
std::string Texts(const Dictionary& dictionary, size_t word) {
    EntryTexts entries;
    EXPECT_TRUE(dictionary.ReadEntries(word, entries));
    std::string joined;
    for (const std::string_view text : entries.texts) {
        joined += "[" + std::string(text) + "]";
    }
    return joined;
}

class DictionaryTest : public ::testing::Test {
  protected:
    // A data file "0123456789abcdefghij" and the given index text.
    std::string WriteDatabase(const std::string& indexText) {
        // The base path has no suffix; loading adds .index and the data file's own. Each call
        // overwrites the last database.
        const auto base = scratch_.Path() / "db";
        std::ofstream(base.string() + ".dict", std::ios::binary) << "0123456789abcdefghij";
        std::ofstream(base.string() + ".index", std::ios::binary) << indexText;
        return base.string();
    }

    ScratchFolder scratch_;
};

TEST_F(DictionaryTest, HeadwordsAreSortedCaseBlindWithTheirEntriesInIndexOrder) {
    // The offsets count two bytes at a time: A is 0, C is 2, E is 4, G is 6. So Mar points at "23"
    // and mar at "67", and both belong to one headword.
    const std::string index =
        "zebra\tA\tC\n"
        "Mar\tC\tC\n"
        "apple\tE\tC\n"
        "mar\tG\tC\n"
        "MAR\tC\tC\n"  // the same entry under another case: shown once
        "caf\xC3\xA9\tI\tC\n"
        "00-database-info\tK\tC\n";
    std::string error;
    const auto dictionary = Dictionary::Load(WriteDatabase(index), error);
    ASSERT_NE(dictionary, nullptr) << error;
    ASSERT_EQ(dictionary->WordCount(), 5u);
    // Seven lines make five headwords. The three spellings of Mar become one, shown as it was
    // first spelled, and the accented word is shown in its 7-bit form.
    const char* words[] = {"00-database-info", "apple", "cafe", "Mar", "zebra"};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(dictionary->Word(i), words[i]);
    }
    // An entry about the database itself can still be looked up, but is kept out of listings.
    EXPECT_FALSE(dictionary->IsListed(0));
    EXPECT_TRUE(dictionary->IsListed(1));
    EXPECT_EQ(dictionary->Find("mAR"), 3u);
    EXPECT_EQ(dictionary->Find("CAFE"), 2u);
    // Find takes whole headwords only: neither a beginning of Mar nor a longer word matches.
    EXPECT_EQ(dictionary->Find("ma"), std::nullopt);
    EXPECT_EQ(dictionary->Find("mars"), std::nullopt);
    EXPECT_EQ(Texts(*dictionary, 3), "[23][67]");
    EXPECT_EQ(Texts(*dictionary, 4), "[01]");
    // A repeated entry is dropped as a duplicate and does not count as a damaged line.
    EXPECT_EQ(dictionary->SkippedLines(), 0u);
    EXPECT_EQ(dictionary->FirstSkippedLine(), 0u);
}

// One headword with 100,000 lines: each entry kept once, where it first stands in the index.
// Checked against every earlier entry, this took seconds.
TEST_F(DictionaryTest, AHeadwordOfManyLinesKeepsEachEntryOnceInIndexOrder) {
    constexpr size_t kEntries = 100'000;
    std::string text;
    for (size_t i = 0; i < kEntries; ++i) {
        // The letters run through the alphabet again and again, so an entry out of place changes
        // the joined text.
        text += static_cast<char>('a' + i % 26);
    }
    std::string index;
    const auto line = [&](const char* spelling, size_t offset) {
        index += std::string(spelling) + '\t' + DictdBase64(offset) + "\tB\n";
    };
    line("other", 0);
    // Testing before the decrement lets an unsigned counter run from 99,999 down to 0 and stop
    // without wrapping.
    for (size_t offset = kEntries; offset-- > 0;) {  // last entry of the text first
        line(offset % 2 == 0 ? "many" : "Many", offset);
        if (offset % 1000 == 0) {
            // The last byte of the text is the first entry this headword gets, so each of these
            // 100 repeats is a duplicate and must leave the order as it was.
            line("MANY", kEntries - 1);  // the same entry again, under another case
        }
    }
    const auto base = scratch_.Path() / "many";
    std::ofstream(base.string() + ".dict", std::ios::binary) << text;
    std::ofstream(base.string() + ".index", std::ios::binary) << index;
    std::string error;
    const auto dictionary = Dictionary::Load(base.string(), error);
    ASSERT_NE(dictionary, nullptr) << error;
    ASSERT_EQ(dictionary->WordCount(), 2u);
    EXPECT_EQ(Texts(*dictionary, 1), "[a]");
    std::string expected;
    // The index listed the text from its end, so the entries to expect are its letters in reverse.
    for (auto letter = text.rbegin(); letter != text.rend(); ++letter) {
        expected += std::string("[") + *letter + "]";
    }
    EXPECT_EQ(Texts(*dictionary, 0), expected);
}

TEST_F(DictionaryTest, KeyRangeCoversExactlyTheWordsThatBeginWithIt) {
    std::string index;
    // All seven words point at the same byte. Only repeats within one headword are dropped, so
    // each keeps its entry.
    for (const char* word : {"a", "ab", "abc", "abd", "Abe", "b", "ba"}) {
        index += std::string(word) + "\tA\tB\n";
    }
    std::string error;
    const auto dictionary = Dictionary::Load(WriteDatabase(index), error);
    ASSERT_NE(dictionary, nullptr) << error;
    using Range = std::pair<size_t, size_t>;
    // A range gives the first word and the one after the last. The keys sort as a, ab, abc, abd,
    // abe, b, ba, so "AB" covers words 1 to 4. A key that begins no word gives an empty range at
    // the place where it would stand: 3 for "abcd", between abc and abd, and 7, the end, for "c".
    EXPECT_EQ(dictionary->KeyRange(Fold("a")), Range(0, 5));
    EXPECT_EQ(dictionary->KeyRange(Fold("AB")), Range(1, 5));
    EXPECT_EQ(dictionary->KeyRange(Fold("abc")), Range(2, 3));
    EXPECT_EQ(dictionary->KeyRange(Fold("abcd")), Range(3, 3));
    EXPECT_EQ(dictionary->KeyRange(Fold("b")), Range(5, 7));
    EXPECT_EQ(dictionary->KeyRange(Fold("c")), Range(7, 7));
    EXPECT_EQ(dictionary->KeyRange(Fold("")), Range(0, 7));
}

TEST_F(DictionaryTest, HeadwordsThatFoldAlikeAreOneHeadwordWithItsKey) {
    const std::string index =
        "Anim'e\tA\tC\n"
        "Animal\tC\tC\n"
        "anime\tE\tC\n"
        "''\tG\tC\n";  // nothing left once folded
    std::string error;
    const auto dictionary = Dictionary::Load(WriteDatabase(index), error);
    ASSERT_NE(dictionary, nullptr) << error;
    // Anim'e and anime share the key "anime". The word keeps the spelling met first and collects
    // the entries of both lines, at offsets 0 and 4. It comes after Animal because the keys are
    // compared, and 'a' sorts before 'e'.
    ASSERT_EQ(dictionary->WordCount(), 2u);
    EXPECT_EQ(dictionary->Word(0), "Animal");
    EXPECT_EQ(dictionary->Key(0), "animal");
    EXPECT_EQ(dictionary->Word(1), "Anim'e");
    EXPECT_EQ(dictionary->Key(1), "anime");
    EXPECT_EQ(Texts(*dictionary, 1), "[01][45]");
    EXPECT_EQ(dictionary->Find("ANIME"), 1u);
    EXPECT_EQ(dictionary->SkippedLines(), 1u);
}

TEST_F(DictionaryTest, DamagedIndexLinesArePassedOverAndCounted) {
    const std::string index =
        "good\tA\tC\r\n"
        "\n"          // blank: not a line at all
        "''\tA\tC\n"  // nothing left once folded
        "no tabs at all\n"
        "bad digit\tA!\tC\n"
        "\tA\tC\n"              // no headword
        "\x01\x02\tA\tC\n"      // no headword once made 7-bit
        "past the end\tU\tB\n"  // offset 20, length 1, of 20 bytes
        "too long\tA\tV\n"      // 21 bytes
        "huge\t////////\t////////\n" +
        std::string(256, 'w') +
        "\tA\tB\n"     // a headword too long for a word line
        "last\tS\tC";  // no final LF
    std::string error;
    const auto dictionary = Dictionary::Load(WriteDatabase(index), error);
    ASSERT_NE(dictionary, nullptr) << error;
    EXPECT_EQ(dictionary->SkippedLines(), 9u);
    EXPECT_EQ(dictionary->FirstSkippedLine(), 3u);
    ASSERT_EQ(dictionary->WordCount(), 2u);
    // The carriage return at the end of the first line must not spoil its length field.
    EXPECT_EQ(dictionary->Word(0), "good");
    EXPECT_EQ(dictionary->Word(1), "last");
    // S is 18 and C is 2, so this entry ends exactly at the end of the 20 bytes, which is still
    // allowed.
    EXPECT_EQ(Texts(*dictionary, 1), "[ij]");
}

// An index of some megabytes is read in pieces side by side: the lines of every piece are
// found, and a damaged line deep in the file is counted with its own line number.
TEST_F(DictionaryTest, ALargeIndexIsReadWholeWithTheLineNumbersOfTheFile) {
    constexpr size_t kWords = 120'000;
    constexpr size_t kDamagedLine = 100'001;  // counting the blank line as the file's second
    const std::string kText = "0123456789abcdefghij";  // as WriteDatabase writes it
    std::string index = "w0\tA\tB\n\n";
    size_t lineNumber = 2;
    // Word n stands on line n + 2, because w0 and the blank line come first. The counter reaches
    // 100,001 at word 99,999, where the damaged line goes in and pushes that word down by one.
    for (size_t word = 1; word < kWords; ++word) {
        if (++lineNumber == kDamagedLine) {
            index += "damaged line\n";
            ++lineNumber;
        }
        index += "w" + std::to_string(word) + '\t' + DictdBase64(word % 20) + "\tB\n";
    }
    // This line lacks its length field as well as its line feed, which makes the second of the two
    // passed over.
    index += "no final line feed\tA";
    std::string error;
    const auto dictionary = Dictionary::Load(WriteDatabase(index), error);
    ASSERT_NE(dictionary, nullptr) << error;
    EXPECT_EQ(dictionary->WordCount(), kWords);
    EXPECT_EQ(dictionary->SkippedLines(), 2u);
    EXPECT_EQ(dictionary->FirstSkippedLine(), kDamagedLine);
    // A sample of the words is looked up and read back: w997 has offset 997 % 20 = 17, the letter
    // h.
    for (size_t word = 0; word < kWords; word += 997) {
        const std::string spelled = "w" + std::to_string(word);
        const std::optional<size_t> found = dictionary->Find(spelled);
        ASSERT_TRUE(found.has_value()) << spelled;
        EXPECT_EQ(dictionary->Word(*found), spelled);
        EXPECT_EQ(Texts(*dictionary, *found), "[" + kText.substr(word % 20, 1) + "]");
    }
    // Each key must be strictly greater than the one before, which shows that the joined table is
    // sorted throughout and holds no headword twice.
    for (size_t word = 1; word < kWords; ++word) {
        ASSERT_LT(dictionary->Key(word - 1), dictionary->Key(word));
    }
}

TEST_F(DictionaryTest, FailuresNameTheFile) {
    // The steps below share one base path, and each puts right what made the load before it fail,
    // so their order cannot be changed.
    const std::string base = (scratch_.Path() / "db").string();
    std::string error;
    EXPECT_EQ(Dictionary::Load(base, error), nullptr);
    EXPECT_EQ(error, base + ".index: No such file or directory");

    std::ofstream(base + ".index") << "word\tA\tB\n";
    EXPECT_EQ(Dictionary::Load(base, error), nullptr);
    // With neither form of the data there, the message names both.
    EXPECT_EQ(error, base + ".dict.dz (or " + base + ".dict): No such file or directory");

    std::ofstream(base + ".dict.dz") << "not compressed";
    EXPECT_EQ(Dictionary::Load(base, error), nullptr);
    EXPECT_EQ(error, base + ".dict.dz: not a gzip file");

    // The compressed file is the one preferred, so it has to go before the plain one can be tried.
    std::filesystem::remove(base + ".dict.dz");
    std::ofstream(base + ".dict") << "text";
    // The first line has no tabs and the second's length runs far past the four bytes of data. An
    // index without one usable line is a failure, not an empty dictionary.
    std::ofstream(base + ".index", std::ios::trunc) << "garbage\nword\tA\tZZZZ\n";
    EXPECT_EQ(Dictionary::Load(base, error), nullptr);
    EXPECT_EQ(error, base + ".index: no headword could be read");

    std::ofstream(base + ".index", std::ios::trunc) << "word\tA\tB\n";
    EXPECT_NE(Dictionary::Load(base, error), nullptr) << error;
}

TEST_F(DictionaryTest, DictzipIsPreferredOverPlainText) {
    const auto base =
        WriteTinyDictionary(scratch_.Path(), "db", {{"word", "compressed"}}, DataFormat::kDictzip);
    // Both texts are ten bytes long, so the same index entry fits either and reading the wrong
    // file would give "[plain text]".
    std::ofstream(base.string() + ".dict") << "plain text";
    std::string error;
    const auto dictionary = Dictionary::Load(base.string(), error);
    ASSERT_NE(dictionary, nullptr) << error;
    EXPECT_EQ(Texts(*dictionary, 0), "[compressed]");
}

TEST_F(DictionaryTest, AnEntryInADamagedChunkIsAnErrorReplyNotACrash) {
    std::string text(300, 'x');
    // With chunks of 100 bytes the first entry's 12 bytes fit in the first chunk, while the second
    // entry's 301 bytes cannot fit in one and need the damaged chunk.
    const auto base = WriteTinyDictionary(scratch_.Path(), "db",
                                          {{"first", "first entry\n"}, {"second", text + "\n"}},
                                          DataFormat::kDictzip, 100);
    const std::string path = base.string() + ".dict.dz";
    std::string bytes;
    {
        // The inner block closes the file before it is written again below.
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Make the second chunk begin with a block of the reserved type; the first stays good.
    const size_t extraLength = static_cast<unsigned char>(bytes[10]);
    // Two bytes, low byte first, for the compressed size of the first chunk. The second chunk
    // begins that far beyond the header, the extra field and the stored name with its NUL.
    const size_t firstChunkSize =
        static_cast<unsigned char>(bytes[22]) | static_cast<unsigned char>(bytes[23]) << 8;
    bytes[12 + extraLength + std::string_view("tiny.dict").size() + 1 + firstChunkSize] = '\xFF';
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;

    std::string error;
    // Loading succeeds in spite of the damage, which comes to light only when an entry that needs
    // the chunk is read.
    auto databases = Databases::Load({{"dictionary", base.string()}}, error);
    ASSERT_NE(databases, nullptr) << error;
    WebsterSession session(*databases);
    std::string reply;
    session.HandleLine("DEFINE first", reply);
    // The entry's line feed goes out as CR LF, and the byte 0x80 ends the reply, an error reply as
    // well.
    EXPECT_EQ(reply, "DEFINITION 0\r\nfirst entry\r\n\x80");
    reply.clear();
    session.HandleLine("DEFINE second", reply);
    // The error takes the place of the whole definition; no header or part of the text comes
    // before it.
    EXPECT_EQ(reply, "ERROR RECOVERABLE the definition cannot be read\r\n\x80");
}

TEST(DatabasesTest, FindsIndexesCaseBlindAndNamesTheOneThatFails) {
    ScratchFolder scratch;
    const auto base =
        WriteTinyDictionary(scratch.Path(), "db", {{"word", "text"}}, DataFormat::kPlain);
    std::string error;
    // Two indexes may stand on the same database files.
    const auto databases =
        Databases::Load({{"dictionary", base.string()}, {"Thesaurus", base.string()}}, error);
    ASSERT_NE(databases, nullptr) << error;
    EXPECT_NE(databases->Find("DICTIONARY"), nullptr);
    EXPECT_NE(databases->Find("thesaurus"), nullptr);
    EXPECT_EQ(databases->Find("thesauru"), nullptr);
    EXPECT_EQ(databases->SkippedLineNotes(), std::vector<std::string>{});

    const std::string missing = (scratch.Path() / "none").string();
    // Here a single index that cannot be loaded fails the whole set, although the other one is
    // good.
    EXPECT_EQ(Databases::Load({{"dictionary", base.string()}, {"extra", missing}}, error), nullptr);
    EXPECT_EQ(error, "index extra: " + missing + ".index: No such file or directory");
    // Index names are compared without regard to case, so "A" repeats "a"; the message uses the
    // spelling of the second.
    EXPECT_EQ(Databases::Load({{"a", base.string()}, {"A", base.string()}}, error), nullptr);
    EXPECT_EQ(error, "index A is named twice");
}

TEST(DatabasesTest, IndexLinesPassedOverAreNotedWithTheFirstOnesNumber) {
    ScratchFolder scratch;
    const auto good =
        WriteTinyDictionary(scratch.Path(), "good", {{"word", "text"}}, DataFormat::kPlain);
    const auto cut = WriteTinyDictionary(scratch.Path(), "cut", {{"one", "1"}, {"two", "2"}},
                                         DataFormat::kPlain);
    std::ofstream(cut.string() + ".index", std::ios::app) << "\nthree\tC\tB\nfour\tD";
    std::string error;
    const auto databases =
        Databases::Load({{"dictionary", good.string()}, {"Thesaurus", cut.string()}}, error);
    ASSERT_NE(databases, nullptr) << error;
    // The good database adds no note, and the index given as "Thesaurus" is named in lower case.
    EXPECT_EQ(databases->SkippedLineNotes(),
              std::vector<std::string>{"index thesaurus: 2 index lines that cannot be read "
                                       "were passed over, the first at line 4"});
}

}  // namespace
}  // namespace websterd
