// Index lines and dictd's base64 numbers, valid and damaged.
#include "server/index_line.h"

#include <gtest/gtest.h>

#include "tests/support/tiny_dictionary.h"

namespace websterd {
namespace {

// Checks the two parsing steps of a dictd index: DecodeDictdNumber turns base64 digits into a
// number, and ParseIndexLine splits a line at its tabs into headword, offset and length. Damaged
// input gives an empty optional rather than a partial value. The cases are tables, so a new one is
// a single row.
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

// Round trip through the tests' own encoder, around the values where the digit count changes: 63
// takes one digit, 64 two, and 2^48 - 1 eight.
TEST(DictdNumberTest, ReadsWhatTheTestWriterWrites) {
    for (const uint64_t value : {uint64_t{0}, uint64_t{63}, uint64_t{64}, uint64_t{4095},
                                 uint64_t{1234567}, (uint64_t{1} << 48) - 1}) {
        EXPECT_EQ(DecodeDictdNumber(lexidor::testing::DictdBase64(value)), value);
    }
}

TEST(IndexLineTest, ReadsHeadwordOffsetAndLength) {
    struct Case {
        const char* line;
        const char* headword;
        uint64_t offset;
        uint64_t length;
    };
    // FPMv is 5, 15, 12, 47 and so 1372975; EL is 4 * 64 + 11 = 267.
    const Case cases[] = {
        {"apple\tFPMv\tEL", "apple", 1372975, 4 * 64 + 11},
        {"ice cream\tB\tC", "ice cream", 1, 2},
        {"apple\tB\tC\r", "apple", 1, 2},            // written with CR LF
        {"apple\tB\tC\tApple", "apple", 1, 2},       // an original headword after it
        {"caf\xC3\xA9\tB\tC", "caf\xC3\xA9", 1, 2},  // made 7-bit later, not here
    };
    for (const Case& c : cases) {
        const std::optional<IndexLine> line = ParseIndexLine(c.line);
        // Ends the test on a failure, because the lines below dereference the optional.
        ASSERT_TRUE(line.has_value()) << c.line;
        EXPECT_EQ(line->headword, c.headword);
        EXPECT_EQ(line->offset, c.offset) << c.line;
        EXPECT_EQ(line->length, c.length) << c.line;
    }
}

// A line needs a non-empty headword and two valid numbers, set apart by tabs; an offset of nine
// digits fails here as it does in DecodeDictdNumber.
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

}  // namespace
}  // namespace websterd
