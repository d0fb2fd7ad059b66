// Where a run of printable ASCII ends, found eight bytes at a time, against the byte-by-byte
// answer for every byte value at every place of a word, and for pairs of bytes that a borrow
// from one byte into the next could confuse.
#include "server/text/code_points.h"

#include <gtest/gtest.h>

#include <string>

namespace websterd {
namespace {

bool IsPrintable(unsigned char c) {
    return c >= 0x20 && c < 0x7F;
}

size_t RunEndByteByByte(std::string_view text, size_t at) {
    while (at < text.size() && IsPrintable(static_cast<unsigned char>(text[at]))) {
        ++at;
    }
    return at;
}

TEST(PrintableRunEndTest, EndsAtTheFirstByteThatIsNotPrintableAscii) {
    for (int value = 0; value < 256; ++value) {
        for (size_t place = 0; place < 20; ++place) {
            std::string text(20, 'm');
            text[place] = static_cast<char>(value);
            for (size_t from = 0; from <= place; from += 3) {
                ASSERT_EQ(PrintableRunEnd(text, from), RunEndByteByByte(text, from))
                    << "byte " << value << " at " << place << " from " << from;
            }
        }
    }
}

TEST(PrintableRunEndTest, PairsOfBytesAtTheEdgesOfThePrintableRange) {
    const unsigned char edges[] = {0x00, 0x01, 0x1F, 0x20, 0x21, 0x7E, 0x7F, 0x80, 0x81, 0xFF};
    for (const unsigned char first : edges) {
        for (const unsigned char second : edges) {
            for (size_t place = 0; place + 1 < 16; ++place) {
                std::string text(16, ' ');
                text[place] = static_cast<char>(first);
                text[place + 1] = static_cast<char>(second);
                ASSERT_EQ(PrintableRunEnd(text, 0), RunEndByteByByte(text, 0))
                    << int{first} << " then " << int{second} << " at " << place;
            }
        }
    }
    EXPECT_EQ(PrintableRunEnd("", 0), 0u);
    EXPECT_EQ(PrintableRunEnd("plain text", 0), 10u);
}

}  // namespace
}  // namespace websterd
