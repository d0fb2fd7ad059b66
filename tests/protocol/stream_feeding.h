#pragma once

// Feeding a byte stream to a ResponseReader the way receives deliver it, in pieces of a chosen
// size, the receive sizes every byte-stream table is run with, and long streams made of one
// text repeated.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/response_reader.h"

namespace lexidor {

struct ReceiveSplit {
    const char* name;
    size_t size;  // bytes per receive; the last receive takes what is left
};

inline void PrintTo(const ReceiveSplit& split, std::ostream* out) {
    *out << split.name;
}

// "whole" is the largest receive, which takes every stream of these tables in one piece.
inline const std::vector<ReceiveSplit>& ReceiveSplits() {
    static const std::vector<ReceiveSplit> splits = {
        {"whole", ResponseReader::kReceiveSize},
        {"one_byte", 1},
        {"two_bytes", 2},
        {"three_bytes", 3},
        {"seven_bytes", 7},
        {"sixty_four_bytes", 64},
    };
    return splits;
}

// text, count times over: the long streams of the tests of one reply's bounds.
inline std::string RepeatedText(std::string_view text, size_t count) {
    std::string repeated;
    repeated.reserve(text.size() * count);
    for (size_t i = 0; i < count; ++i) {
        repeated += text;
    }
    return repeated;
}

// Hands bytes to the reader in receives of split bytes, checking after each that the reader
// holds no more than one cut line, terminated.
inline void Feed(ResponseReader& reader, ReplyLineHandler& handler, std::string_view bytes,
                 size_t split) {
    while (!bytes.empty()) {
        const size_t count = std::min(split, bytes.size());
        reader.ReceiveAndTake(
            [&](char* buffer, int) {
                std::memcpy(buffer, bytes.data(), count);
                return static_cast<int>(count);
            },
            handler);
        bytes.remove_prefix(count);
        ASSERT_LE(reader.pendingLength(), ResponseReader::kLineLimit);
        ASSERT_EQ(reader.pendingData()[reader.pendingLength()], '\0');
    }
}

}  // namespace lexidor
