// Index lines and dictd's base64 numbers, valid and damaged; and the sorted order of a whole
// file's lines.
#include "server/databases/index_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "server/databases/index_lines.h"
#include "tests/support/tiny_dictionary.h"

namespace websterd {
namespace {

TEST(DictdNumberTest, DecodesDigitsMostSignificantFirst) {
    struct Case {
        const char* digits;
        std::optional<uint64_t> value;
    };
    const Case cases[] = {
        // every class of digit
        {"A", 0},
        {"Z", 25},
        {"a", 26},
        {"z", 51},
        {"0", 52},
        {"9", 61},
        {"+", 62},
        {"/", 63},
        // places
        {"BA", 64},
        {"FPMv", 5 * 262144 + 15 * 4096 + 12 * 64 + 47},
        {"////////", (uint64_t{1} << 48) - 1},
        // malformed
        {"", std::nullopt},
        {"A=", std::nullopt},
        {"-", std::nullopt},
        {" B", std::nullopt},
        {"B\r", std::nullopt},
        {"BAAAAAAAA", std::nullopt},  // nine digits: past 48 bits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeDictdNumber(c.digits), c.value) << '"' << c.digits << '"';
    }
}

TEST(DictdNumberTest, ReadsWhatTheTestWriterWrites) {
    for (const uint64_t value : {uint64_t{0}, uint64_t{63}, uint64_t{64}, uint64_t{4095},
                                 uint64_t{1234567}, (uint64_t{1} << 48) - 1}) {
        EXPECT_EQ(DecodeDictdNumber(lexidor::test_support::DictdBase64(value)), value);
    }
}

TEST(IndexLineTest, ReadsHeadwordOffsetAndLength) {
    struct Case {
        const char* line;
        const char* headword;
        uint64_t offset;
        uint64_t length;
    };
    const Case cases[] = {
        {"apple\tFPMv\tEL", "apple", 1372975, 4 * 64 + 11},
        {"ice cream\tB\tC", "ice cream", 1, 2},
        {"apple\tB\tC\r", "apple", 1, 2},            // written with CR LF
        {"apple\tB\tC\tApple", "apple", 1, 2},       // an original headword after it
        {"caf\xC3\xA9\tB\tC", "caf\xC3\xA9", 1, 2},  // made 7-bit later, not here
    };
    for (const Case& c : cases) {
        const std::optional<IndexLine> line = ParseIndexLine(c.line);
        ASSERT_TRUE(line.has_value()) << c.line;
        EXPECT_EQ(line->headword, c.headword);
        EXPECT_EQ(line->offset, c.offset) << c.line;
        EXPECT_EQ(line->length, c.length) << c.line;
    }
}

TEST(IndexLineTest, RejectsDamagedLines) {
    for (const char* line : {
             "",
             "apple",
             "apple\tB",
             "apple\tB\t",
             "\tB\tC",
             "apple\t\tC",
             "apple\tB C\tC",
             "apple B C",
             "apple\tB\tC!",
             "apple\tBAAAAAAAA\tC",
         }) {
        EXPECT_FALSE(ParseIndexLine(line).has_value()) << '"' << line << '"';
    }
}

// The line numbers of headwords in the order IndexLines gives them, and in the plain order:
// by folded headword, the lines of one headword as they stand in the file.
void ExpectSortedLikeAStableSort(const std::vector<std::string>& headwords) {
    std::string indexText;
    for (const std::string& headword : headwords) {
        indexText += headword + "\tA\tB\n";
    }
    const IndexLines lines(indexText, {1, 255, 1, 1});
    ASSERT_EQ(lines.Count(), headwords.size());
    std::vector<uint32_t> expected(headwords.size());
    std::iota(expected.begin(), expected.end(), 0u);
    std::stable_sort(expected.begin(), expected.end(),
                     [&](uint32_t a, uint32_t b) { return lines.Folded(a) < lines.Folded(b); });
    EXPECT_EQ(lines.SortedOrder(), expected);
}

TEST(IndexLinesTest, SortsByFoldedHeadwordKeepingFileOrderAmongEquals) {
    const std::vector<std::vector<std::string>> shapes = {
        {},
        {"only"},
        {"a", "b", "c", "d"},                               // in order already
        {"d", "c", "b", "a"},                               // the other way round
        {"zz", "a", "b", "c", "d"},                         // one far too early
        {"a", "b", "c", "d", "0"},                          // one far too late
        {"Mar", "mar", "MAR", "apple", "mar", "Apple"},     // equal once folded
        {"a-b", "ab", "a b", "abc", "a-bc", "abd"},         // dictd's order, punctuation left out
        {"abcdefgh1", "abcdefgh", "abcdefgh0", "abcdefg"},  // alike in their first eight
    };
    for (const auto& headwords : shapes) {
        ExpectSortedLikeAStableSort(headwords);
    }
    // Long sorted stretches broken by words out of place and by runs of equal ones.
    std::mt19937 random(5);
    std::vector<std::string> headwords;
    for (int i = 0; i < 3000; ++i) {
        std::string word = std::to_string(100000 + i * 7);
        if (random() % 10 == 0) {
            word = std::to_string(100000 + random() % 21000);
        }
        const int copies = random() % 20 == 0 ? 3 : 1;
        for (int copy = 0; copy < copies; ++copy) {
            headwords.push_back(word);
        }
    }
    ExpectSortedLikeAStableSort(headwords);
}

}  // namespace
}  // namespace websterd
