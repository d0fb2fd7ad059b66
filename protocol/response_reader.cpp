#include "protocol/response_reader.h"

#include <algorithm>
#include <cstring>

namespace lexidor {
namespace {

constexpr unsigned char kEndOfResponse = 0x80;

// The bytes that stop the copying of a line: a line feed (low seven bits 10) or the mark. NULs
// never reach the held bytes, so the held length alone tells where they end.
bool StopsLine(unsigned char byte) {
    return (byte & 0x7F) == '\n' || byte == kEndOfResponse;
}

}  // namespace

void ResponseReader::TakeReceived(int count, ReplyLineHandler& handler) {
    count = std::clamp(count, 0, kReceiveSize);

    char* end = pendingData + pendingLength;
    for (int i = 0; i < count; ++i) {
        if (receiveBuffer[i] != '\0') {
            *end++ = receiveBuffer[i];
        }
    }
    *end = '\0';
    pendingLength = static_cast<uint16_t>(end - pendingData);

    const char* lineStart = pendingData;
    for (;;) {
        const char* p = lineStart;
        int k = 0;
        while (p != end && !StopsLine(static_cast<unsigned char>(*p))) {
            if (k < kLineLimit) {
                replyLine[k++] = static_cast<char>(*p & 0x7F);
            }
            ++p;
        }
        if (p == end) {
            break;
        }
        if (static_cast<unsigned char>(*p) == kEndOfResponse) {
            handler.HandleServerLine(nullptr);  // the bytes before the mark are dropped
        } else {
            if (k > 0) {
                replyLine[k - 1] = '\n';
            }
            replyLine[k] = '\0';
            handler.HandleServerLine(replyLine);
        }
        lineStart = p + 1;
        pendingLength = static_cast<uint16_t>(end - lineStart);
    }

    // The held bytes are used up: keep the unfinished line at the front, cut to kLineLimit bytes
    // (the cut bytes would be dropped when its line feed comes anyway).
    const size_t unfinished = std::min<size_t>(end - lineStart, kLineLimit);
    if (lineStart != pendingData) {
        std::memmove(pendingData, lineStart, unfinished);
    }
    pendingData[unfinished] = '\0';
    pendingLength = static_cast<uint16_t>(unfinished);
}

}  // namespace lexidor
