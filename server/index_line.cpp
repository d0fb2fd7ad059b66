/*
 * Splits one line of a dictd index at its tabs into a headword and two base64 numbers, the entry's
 * offset and length. ParseIndexLine cuts the fields off from left to right and decodes both
 * numbers through a table built at compile time. A malformed line yields nullopt, and whatever
 * follows a third field is ignored.
 */
#include "server/index_line.h"

#include <array>

namespace websterd {
namespace {

constexpr int kNotADigit = -1;

// The value of each byte as one of dictd's base64 digits, or kNotADigit.
constexpr std::array<int8_t, 256> kDigitValues = [] {
    std::array<int8_t, 256> values{};
    values.fill(kNotADigit);
    constexpr std::string_view kDigits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (size_t value = 0; value < kDigits.size(); ++value) {
        values[static_cast<unsigned char>(kDigits[value])] = static_cast<int8_t>(value);
    }
    return values;
}();

// Cuts the text up to the next tab (or the end) off the front of rest.
std::string_view TakeField(std::string_view& rest) {
    const size_t tab = rest.find('\t');
    const std::string_view field = rest.substr(0, tab);
    // Without a further tab rest becomes empty, so the next field is empty too and
    // DecodeDictdNumber refuses it; that is how a line lacking its length is rejected.
    rest = tab == std::string_view::npos ? std::string_view() : rest.substr(tab + 1);
    return field;
}

}  // namespace

std::optional<uint64_t> DecodeDictdNumber(std::string_view digits) {
    constexpr size_t kMaxDigits = 8;  // 48 bits
    if (digits.empty() || digits.size() > kMaxDigits) {
        return std::nullopt;
    }
    uint64_t value = 0;
    for (const char c : digits) {
        const int digit = kDigitValues[static_cast<unsigned char>(c)];
        if (digit == kNotADigit) {
            return std::nullopt;
        }
        // The most significant digit comes first: "BA" gives 1 * 64 + 0 = 64. Eight digits at most
        // keep value within 64 bits.
        value = value * 64 + static_cast<uint64_t>(digit);
    }
    return value;
}

std::optional<IndexLine> ParseIndexLine(std::string_view line) {
    // A carriage return left on the last field would count as a bad digit.
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    const size_t firstTab = line.find('\t');
    if (firstTab == std::string_view::npos || firstTab == 0) {
        return std::nullopt;
    }
    std::string_view rest = line.substr(firstTab + 1);
    const std::optional<uint64_t> offset = DecodeDictdNumber(TakeField(rest));
    const std::optional<uint64_t> length = DecodeDictdNumber(TakeField(rest));
    if (!offset || !length) {
        return std::nullopt;
    }
    return IndexLine{line.substr(0, firstTab), *offset, *length};
}

}  // namespace websterd
