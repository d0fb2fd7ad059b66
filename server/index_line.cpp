#include "server/index_line.h"

namespace websterd {
namespace {

int DigitValue(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '+') {
        return 62;
    }
    if (c == '/') {
        return 63;
    }
    return -1;
}

// Cuts the text up to the next tab (or the end) off the front of rest.
std::string_view TakeField(std::string_view& rest) {
    const size_t tab = rest.find('\t');
    const std::string_view field = rest.substr(0, tab);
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
        const int digit = DigitValue(c);
        if (digit < 0) {
            return std::nullopt;
        }
        value = value * 64 + static_cast<uint64_t>(digit);
    }
    return value;
}

std::optional<IndexLine> ParseIndexLine(std::string_view line) {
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
