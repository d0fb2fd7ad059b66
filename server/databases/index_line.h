// Reading one line of a dictd ".index" file: headword, offset and length, separated by tabs,
// the two numbers in dictd's base64 digits. A line with further fields is read by its first
// three. This file checks only the line's own form; whether the entry lies inside the data
// file is the dictionary's business (dictionary.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace websterd {

struct IndexLine {
    std::string_view headword;  // as the file holds it, not yet made 7-bit
    uint64_t offset;
    uint64_t length;
};

// line without its LF (a CR before it is allowed). Null when the line is not of that form: a
// missing field, an empty headword, a digit outside the alphabet or a number too large.
std::optional<IndexLine> ParseIndexLine(std::string_view line);

// A number in dictd's base64 digits, most significant first; null for an empty or bad one, or
// one that does not fit 48 bits (no dictionary text comes near that).
std::optional<uint64_t> DecodeDictdNumber(std::string_view digits);

}  // namespace websterd
