// Random access to plain and dictzip data files, and what happens when they are damaged.
#include "server/databases/data_file.h"

#include <gtest/gtest.h>

#include "tests/support/scratch_folder.h"
#include "tests/support/tiny_dictionary.h"

namespace websterd {
namespace {

using lexidor::test_support::DataFormat;
using lexidor::test_support::ReadFile;
using lexidor::test_support::ScratchFolder;
using lexidor::test_support::WriteFile;
using lexidor::test_support::WriteTinyDictionary;

// Some text that compresses, long enough for many small chunks.
std::string SampleText() {
    std::string text;
    for (int i = 0; i < 40; ++i) {
        // The changing number keeps the lines distinct, so a read from the wrong place shows. The
        // whole comes to 928 bytes, the size the figures below rest on.
        text += "line " + std::to_string(i * 37) + " of the sample\n";
    }
    return text;
}

class DataFileTest : public ::testing::Test {
  protected:
    // Each call replaces the same sample.dict.dz, so a test that tries several chunk lengths opens
    // the file again after each call.
    std::string WriteDictzip(uint16_t chunkLength) {
        WriteTinyDictionary(scratch_.Path(), "sample", {{"sample", SampleText()}},
                            DataFormat::kDictzip, chunkLength);
        return (scratch_.Path() / "sample.dict.dz").string();
    }

    ScratchFolder scratch_;
};

TEST_F(DataFileTest, EveryRangeReadsBackFromPlainAndDictzipData) {
    const std::string text = SampleText();
    WriteTinyDictionary(scratch_.Path(), "plain", {{"sample", text}}, DataFormat::kPlain);
    std::string error;
    const auto plain = DataFile::Open((scratch_.Path() / "plain.dict").string(), error);
    ASSERT_NE(plain, nullptr) << error;
    // A chunk length of 1 puts every byte in a chunk of its own; 4096 makes one chunk.
    for (const uint16_t chunkLength : {1, 7, 64, 4096}) {
        const auto dictzip = DataFile::Open(WriteDictzip(chunkLength), error);
        ASSERT_NE(dictzip, nullptr) << error;
        // Not equal, because the size is counted in whole chunks: one chunk of 4096 for 928 bytes
        // of text.
        EXPECT_GE(dictzip->Size(), text.size());
        // Steps of 13 and 29 make ranges begin and end at many different places within the chunks.
        // Length 0 is included and must succeed, and at offset 0 the last length is 29 * 32 = 928,
        // the whole text at once.
        for (size_t offset = 0; offset <= text.size(); offset += 13) {
            for (size_t length = 0; offset + length <= text.size(); length += 29) {
                // The text already in the string shows that Read appends and does not replace.
                std::string fromPlain = "kept:";
                std::string fromDictzip = "kept:";
                ASSERT_TRUE(plain->Read(offset, length, fromPlain));
                ASSERT_TRUE(dictzip->Read(offset, length, fromDictzip))
                    << "chunks of " << chunkLength << ", " << offset << "+" << length;
                EXPECT_EQ(fromPlain, "kept:" + text.substr(offset, length));
                EXPECT_EQ(fromDictzip, fromPlain);
            }
        }
    }
}

TEST_F(DataFileTest, DictzipTextIsInMemoryOnceInflatedAndReadsTheSame) {
    const std::string text = SampleText();
    for (const uint16_t chunkLength : {1, 7, 64, 4096}) {
        std::string error;
        const auto dictzip = DataFile::Open(WriteDictzip(chunkLength), error);
        ASSERT_NE(dictzip, nullptr) << error;
        // View answers from memory alone, so the test has to wait until the inflating is done
        // before it can expect a value.
        dictzip->WaitUntilInMemory();
        for (size_t offset = 0; offset <= text.size(); offset += 13) {
            for (size_t length = 0; offset + length <= text.size(); length += 29) {
                const auto view = dictzip->View(offset, length);
                ASSERT_TRUE(view.has_value())
                    << "chunks of " << chunkLength << ", " << offset << "+" << length;
                EXPECT_EQ(*view, text.substr(offset, length));
                // Read must go on appending in the same way once the text is in memory.
                std::string read = "kept:";
                ASSERT_TRUE(dictzip->Read(offset, length, read));
                EXPECT_EQ(read, "kept:" + text.substr(offset, length));
            }
        }
        // This range ends one byte past Size(): with chunks of 64 the size is 15 * 64 = 960, and
        // 928 + 33 = 961.
        EXPECT_FALSE(dictzip->View(text.size(), dictzip->Size() - text.size() + 1).has_value())
            << "the chunk table rounds the last chunk up";
    }
    // A plain file is read from the file every time.
    WriteTinyDictionary(scratch_.Path(), "plain", {{"sample", text}}, DataFormat::kPlain);
    std::string error;
    const auto plain = DataFile::Open((scratch_.Path() / "plain.dict").string(), error);
    ASSERT_NE(plain, nullptr) << error;
    // Waiting on a plain file must return too, though nothing will ever be in memory.
    plain->WaitUntilInMemory();
    EXPECT_FALSE(plain->View(0, 1).has_value());
}

TEST_F(DataFileTest, RangesPastTheEndAreRefusedAndLeaveTheOutputAlone) {
    const std::string text = SampleText();
    std::string error;
    const auto dictzip = DataFile::Open(WriteDictzip(64), error);
    ASSERT_NE(dictzip, nullptr) << error;
    WriteTinyDictionary(scratch_.Path(), "plain", {{"sample", text}}, DataFormat::kPlain);
    const auto plain = DataFile::Open((scratch_.Path() / "plain.dict").string(), error);
    ASSERT_NE(plain, nullptr) << error;
    for (const DataFile* file : {plain.get(), dictzip.get()}) {
        std::string out = "kept";
        // An offset past the end is refused even when no bytes are asked for.
        EXPECT_FALSE(file->Read(file->Size() + 1, 0, out));
        EXPECT_FALSE(file->Read(0, file->Size() + 1, out));
        // Offset and length added in 64 bits wrap round to 1 here and in the next line, so a check
        // on the bare sum would let both through.
        EXPECT_FALSE(file->Read(UINT64_MAX, 2, out));
        EXPECT_FALSE(file->Read(2, UINT64_MAX, out));
        EXPECT_EQ(out, "kept");
    }
    // The chunk table rounds the last chunk up; the bytes past the text are not there.
    std::string out = "kept";
    // Offset 927 and length 33 end at 960, which is exactly Size(), so comparing with the size
    // alone cannot refuse this. The range has to be checked against the bytes the last chunk
    // really holds.
    EXPECT_FALSE(dictzip->Read(text.size() - 1, dictzip->Size() - text.size() + 1, out));
    EXPECT_EQ(out, "kept");
}

TEST_F(DataFileTest, DamagedDictzipHeadersAreReportedByName) {
    const std::string path = WriteDictzip(64);
    const std::string good = ReadFile(path);
    // The low byte of the extra field's length is enough while that length is below 256; 15 chunks
    // of two bytes each keep it there. The cast stops a byte of 128 or more from turning negative.
    const size_t extraLength = static_cast<unsigned char>(good[10]);
    struct Case {
        const char* name;
        std::string bytes;
        const char* error;
    };
    // Each case spoils one part of a good file. The method is at byte 2, the flags at 3, the extra
    // field's length at 10, its two-letter name at 12, the table's version at 16 and the chunk
    // length at 18. The extra field itself begins at 12, so the file name follows at 12 plus its
    // length.
    const Case cases[] = {
        {"plain text", "line 0 of the sample\n", "not a gzip file"},
        {"empty", "", "not a gzip file"},
        {"not deflate", good.substr(0, 2) + '\x07' + good.substr(3), "not a gzip file"},
        {"no extra field", good.substr(0, 3) + '\x00' + good.substr(4),
         "gzip file without the dictzip chunk table"},
        {"another extra field", good.substr(0, 12) + "XY" + good.substr(14),
         "gzip file without the dictzip chunk table"},
        {"cut in the header", good.substr(0, 12 + extraLength / 2), "truncated gzip header"},
        {"cut in the file name", good.substr(0, 12 + extraLength + 4), "truncated gzip header"},
        // Read in blocks: one byte at a time this took seconds before it failed.
        {"a file name without its end",
         good.substr(0, 12 + extraLength) + std::string(4u << 20, 'n'), "truncated gzip header"},
        {"cut in the data", good.substr(0, good.size() - 30),
         "chunk table runs past the end of the file"},
        {"version 2", good.substr(0, 16) + '\x02' + good.substr(17),
         "unsupported dictzip chunk table"},
        {"chunk length 0", good.substr(0, 18) + std::string(2, '\0') + good.substr(20),
         "unsupported dictzip chunk table"},
    };
    for (const Case& c : cases) {
        WriteFile(path, c.bytes);
        std::string error;
        EXPECT_EQ(DataFile::Open(path, error), nullptr) << c.name;
        EXPECT_EQ(error, path + ": " + c.error) << c.name;
    }
}

// The optional name and comment fields end in NUL wherever that falls, at a block's last byte, at
// the first of the next, or far in.
TEST_F(DataFileTest, LongNameAndCommentFieldsArePassedOver) {
    const std::string path = WriteDictzip(64);
    const std::string good = ReadFile(path);
    const size_t nameStart = 12 + static_cast<unsigned char>(good[10]);
    // One past the NUL of the original name, where the compressed data begins; the old name is
    // replaced, not kept.
    const size_t nameEnd = good.find('\0', nameStart) + 1;
    // The gzip flag bit that announces a comment.
    constexpr char kComment = 16;
    const std::string text = SampleText();
    for (const size_t nameLength : {size_t{0}, size_t{4095}, size_t{4096}, size_t{100'000}}) {
        for (const size_t commentLength : {size_t{1}, size_t{8191}, size_t{300'000}}) {
            // The fields must stand in the order gzip lays down: extra field, name, comment, data.
            // A name length of 0 leaves just its NUL.
            std::string bytes = good.substr(0, nameStart) + std::string(nameLength, 'n') + '\0' +
                                std::string(commentLength, 'c') + '\0' + good.substr(nameEnd);
            // The bit is added to the flags already there, since the extra field and the name
            // still have to be announced.
            bytes[3] = static_cast<char>(bytes[3] | kComment);
            WriteFile(path, bytes);
            std::string error;
            const auto dictzip = DataFile::Open(path, error);
            ASSERT_NE(dictzip, nullptr) << nameLength << "+" << commentLength << ": " << error;
            std::string read;
            // Reading the whole text back shows that the chunks were located from the end of the
            // comment.
            ASSERT_TRUE(dictzip->Read(0, text.size(), read));
            EXPECT_EQ(read, text) << nameLength << "+" << commentLength;
        }
    }
}

TEST_F(DataFileTest, AChunkThatDoesNotInflateFailsOnlyTheReadsThatNeedIt) {
    const std::string path = WriteDictzip(64);
    std::string bytes = ReadFile(path);
    const size_t extraLength = static_cast<unsigned char>(bytes[10]);
    // The table stores each chunk's compressed size in two bytes, low byte first: 0x2C then 0x01
    // would be 300. The shift binds tighter than the or.
    const size_t firstChunkSize =
        static_cast<unsigned char>(bytes[22]) | static_cast<unsigned char>(bytes[23]) << 8;
    // The fixed header, the extra field, the stored name with its NUL and the first chunk come
    // before it. The name in the file is tiny.dict, not sample.
    const size_t secondChunk =
        12 + extraLength + std::string_view("tiny.dict").size() + 1 + firstChunkSize;
    bytes[secondChunk] = '\xFF';  // a block of the reserved type
    WriteFile(path, bytes);
    std::string error;
    const auto file = DataFile::Open(path, error);
    ASSERT_NE(file, nullptr) << error;
    // While the text is inflated into memory, and once it is.
    for (const bool inMemory : {false, true}) {
        if (inMemory) {
            file->WaitUntilInMemory();
            EXPECT_TRUE(file->View(0, 64).has_value());
            // Bytes 60 to 69 straddle the first two chunks, so the damaged one spoils the view
            // although its first four bytes are good.
            EXPECT_FALSE(file->View(60, 10).has_value());
        }
        std::string out;
        EXPECT_TRUE(file->Read(0, 64, out));
        EXPECT_EQ(out, SampleText().substr(0, 64));
        out = "kept";
        EXPECT_FALSE(file->Read(60, 10, out)) << "in memory: " << inMemory;
        // The good bytes 60 to 63 must not be left behind in the output when the rest of the range
        // fails.
        EXPECT_EQ(out, "kept");
        // Byte 128 is the first of the third chunk, which must inflate without help from the
        // damaged second.
        EXPECT_TRUE(file->Read(128, 10, out));
    }
}

TEST_F(DataFileTest, AMissingFileIsReportedByName) {
    const std::string path = (scratch_.Path() / "none.dict.dz").string();
    std::string error;
    EXPECT_EQ(DataFile::Open(path, error), nullptr);
    EXPECT_EQ(error, path + ": No such file or directory");
}

}  // namespace
}  // namespace websterd
