#pragma once

// The rules every websterd reply keeps, checked by the server's fuzz targets: lines of 7-bit
// text without NUL, each at most 500 bytes and ended by CR LF, and one end-of-response mark
// (0x80), last.

#include <cstdlib>
#include <string_view>

namespace websterd::fuzzing {

inline void CheckReply(std::string_view reply) {
    if (reply.empty() || reply.back() != '\x80') {
        std::abort();
    }
    reply.remove_suffix(1);
    size_t lineLength = 0;
    for (size_t i = 0; i < reply.size(); ++i) {
        const auto byte = static_cast<unsigned char>(reply[i]);
        if (byte == 0 || byte >= 0x80) {
            std::abort();
        }
        if (byte == '\r') {
            if (i + 1 >= reply.size() || reply[i + 1] != '\n' || lineLength > 500) {
                std::abort();
            }
            lineLength = 0;
            ++i;
        } else if (byte == '\n') {
            std::abort();  // an LF without its CR
        } else {
            ++lineLength;
        }
    }
    if (lineLength != 0) {
        std::abort();  // the last line has no CR LF
    }
}

}  // namespace websterd::fuzzing
