#include "server/databases/index_line.h"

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

// Reads the digits of text from at up to the next tab or the end into value, and moves at past
// that tab. Kept apart from DecodeDictdNumber so that the loading of a whole index, which reads
// two numbers on each of its lines, does not pay for handing an optional back each time.
bool ReadNumberField(std::string_view text, size_t& at, uint64_t& value) {
    constexpr size_t kMaxDigits = 8;  // 48 bits
    // Worked on in locals: the text's characters could alias the two out-parameters.
    const size_t start = at;
    size_t end = start;
    uint64_t number = 0;
    for (; end < text.size() && text[end] != '\t'; ++end) {
        const int digit = kDigitValues[static_cast<unsigned char>(text[end])];
        if (digit == kNotADigit || end - start == kMaxDigits) {
            return false;
        }
        number = number * 64 + static_cast<uint64_t>(digit);
    }
    value = number;
    at = end + 1;  // past the tab, or past the end
    return end > start;
}

}  // namespace

std::optional<uint64_t> DecodeDictdNumber(std::string_view digits) {
    size_t at = 0;
    uint64_t value = 0;
    if (digits.find('\t') != std::string_view::npos || !ReadNumberField(digits, at, value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<IndexLine> ParseIndexLine(std::string_view line) {
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    size_t at = 0;
    while (at < line.size() && line[at] != '\t') {
        ++at;
    }
    if (at == line.size() || at == 0) {
        return std::nullopt;
    }
    const std::string_view headword = line.substr(0, at);
    ++at;
    uint64_t offset = 0;
    uint64_t length = 0;
    if (!ReadNumberField(line, at, offset) || !ReadNumberField(line, at, length)) {
        return std::nullopt;
    }
    return IndexLine{headword, offset, length};
}

}  // namespace websterd
