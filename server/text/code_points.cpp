#include "server/text/code_points.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace websterd {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Windows-1252 bytes 0x80 to 0x9F as code points; the replacement character where the code
// page leaves a hole.
constexpr std::array<char32_t, 32> kWindows1252 = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};
static_assert(kWindows1252[1] == kReplacement);

// Decodes one well-formed UTF-8 sequence at text[at]; returns its length, or 0 when the bytes
// there are not one.
size_t DecodeUtf8(std::string_view text, size_t at, char32_t& codePoint) {
    const auto lead = static_cast<uint8_t>(text[at]);
    size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (at + length > text.size()) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<uint8_t>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        value = (value << 6) | (next & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 0;
    }
    codePoint = value;
    return length;
}

bool IsPrintable(char c) {
    return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F;
}

// Whether any of the eight bytes of word is not printable ASCII: has its high bit set, is below
// 0x20, or is 0x7F. (x - 0x20 in each byte) & ~x sets a byte's high bit when that byte is below
// 0x20, and (y - 1) & ~y when y is 0, here for y = x ^ 0x7F; a borrow from one byte into the
// next can only follow a byte that is found already, so the answer for the whole word is exact.
bool HasUnprintable(uint64_t word) {
    constexpr uint64_t kEachByte = 0x0101010101010101;
    constexpr uint64_t kHighBits = 0x80 * kEachByte;
    const uint64_t deleteBytes = word ^ (0x7F * kEachByte);
    const uint64_t below = (word - 0x20 * kEachByte) & ~word;
    const uint64_t deletes = (deleteBytes - kEachByte) & ~deleteBytes;
    return ((word | below | deletes) & kHighBits) != 0;
}

}  // namespace

size_t PrintableRunEnd(std::string_view text, size_t at) {
    uint64_t word = 0;
    while (at + sizeof word <= text.size()) {
        std::memcpy(&word, text.data() + at, sizeof word);
        if (HasUnprintable(word)) {
            break;
        }
        at += sizeof word;
    }
    while (at < text.size() && IsPrintable(text[at])) {
        ++at;
    }
    return at;
}

size_t ReadCharacter(std::string_view text, size_t at, char32_t& codePoint) {
    const auto byte = static_cast<uint8_t>(text[at]);
    if (byte < 0x80) {
        codePoint = byte;
        return 1;
    }
    const size_t length = DecodeUtf8(text, at, codePoint);
    if (length > 0) {
        return length;
    }
    codePoint = byte < 0xA0 ? kWindows1252[byte - 0x80] : byte;
    return 1;
}

void AppendUtf8(char32_t codePoint, std::string& out) {
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

}  // namespace websterd
