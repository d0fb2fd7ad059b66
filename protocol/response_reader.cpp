#include "protocol/response_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

namespace lexidor {
namespace {

constexpr unsigned char kEndOfResponse = 0x80;

// The bytes that stop the copying of a line: a line feed (low seven bits 10) or the mark.
bool StopsLine(unsigned char byte) {
    return (byte & 0x7F) == '\n' || byte == kEndOfResponse;
}

struct CopiedLine {
    const char* stop;  // the line feed or mark that ends the line, or the end of the held bytes
    size_t length;     // bytes copied
};

// Copies the line that starts at p into line with the high bits cleared, up to the byte that
// stops it and at most kLineLimit bytes; the bytes of an overlong line past the limit are
// dropped.
CopiedLine CopyLine(const char* p, const char* end, char* line) {
    size_t k = 0;
    for (; p != end && !StopsLine(static_cast<unsigned char>(*p)); ++p) {
        if (k < ResponseReader::kLineLimit) {
            line[k++] = static_cast<char>(*p & 0x7F);
        }
    }
    return {p, k};
}

// Appends the first count bytes of the receive, NULs left out, to the held bytes and returns
// their new end.
char* AppendReceived(ResponseReader& reader, int count) {
    count = std::clamp(count, 0, ResponseReader::kReceiveSize);
    const char* const received = reader.receiveBuffer;
    char* end = reader.pendingData + reader.pendingLength;
    if (std::memchr(received, '\0', count) == nullptr) {
        end = std::copy_n(received, count, end);
    } else {
        end = std::remove_copy(received, received + count, end, '\0');
    }
    *end = '\0';
    reader.pendingLength = static_cast<uint16_t>(end - reader.pendingData);
    return end;
}

// Moves the unfinished line to the front of the held bytes, cut to kLineLimit bytes: the bytes
// beyond would be dropped when its line feed comes anyway.
void KeepUnfinishedLine(ResponseReader& reader, const char* lineStart, const char* end) {
    const size_t unfinished = std::min<size_t>(end - lineStart, ResponseReader::kLineLimit);
    if (lineStart != reader.pendingData) {
        std::memmove(reader.pendingData, lineStart, unfinished);
    }
    reader.pendingData[unfinished] = '\0';
    reader.pendingLength = static_cast<uint16_t>(unfinished);
}

// The bound that a line ending at the reply's byte bytesThrough would pass, if any.
std::optional<ReplyBound> BoundPassedByLine(const ResponseReader& reader, uint64_t bytesThrough,
                                            bool isWord) {
    if (bytesThrough > ReplyBounds::kMaxBytes) {
        return ReplyBound::kBytes;
    }
    if (reader.replyLines >= ReplyBounds::kMaxLines) {
        return ReplyBound::kLines;
    }
    if (isWord && reader.replyWords >= ReplyBounds::kMaxWords) {
        return ReplyBound::kWords;
    }
    return std::nullopt;
}

void StartNextReply(ResponseReader& reader) {
    reader.replyBytes = 0;
    reader.replyLines = 0;
    reader.replyWords = 0;
}

// Drops what is left of a reply that went too far: the rest of the receive and the held bytes.
void CutOffReply(ResponseReader& reader, ReplyBound bound, ReplyLineHandler& handler) {
    reader.pendingLength = 0;
    reader.pendingData[0] = '\0';
    StartNextReply(reader);
    handler.ReplyTooLong(bound);
}

}  // namespace

void ResponseReader::TakeReceived(int count, ReplyLineHandler& handler) {
    // The reply's bytes before this point are in replyBytes already.
    const char* counted = pendingData + pendingLength;
    const char* const end = AppendReceived(*this, count);
    const char* lineStart = pendingData;
    for (;;) {
        const CopiedLine line = CopyLine(lineStart, end, replyLine);
        if (line.stop == end) {
            break;
        }
        const uint64_t bytesBefore = replyBytes + static_cast<uint64_t>(line.stop - counted);
        if (static_cast<unsigned char>(*line.stop) == kEndOfResponse) {
            if (bytesBefore > ReplyBounds::kMaxBytes) {
                CutOffReply(*this, ReplyBound::kBytes, handler);
                return;
            }
            StartNextReply(*this);
            counted = line.stop + 1;
            handler.HandleServerLine(nullptr);  // the bytes before the mark are dropped
        } else {
            const bool isWord = handler.ExpectsCandidateWord();
            if (const std::optional<ReplyBound> passed =
                    BoundPassedByLine(*this, bytesBefore + 1, isWord)) {
                CutOffReply(*this, *passed, handler);
                return;
            }
            ++replyLines;
            replyWords += isWord ? 1 : 0;
            if (line.length > 0) {
                replyLine[line.length - 1] = '\n';
            }
            replyLine[line.length] = '\0';
            handler.HandleServerLine(replyLine);
        }
        lineStart = line.stop + 1;
        pendingLength = static_cast<uint16_t>(end - lineStart);
    }
    replyBytes += static_cast<uint32_t>(end - counted);
    if (replyBytes > ReplyBounds::kMaxBytes) {
        CutOffReply(*this, ReplyBound::kBytes, handler);
        return;
    }
    KeepUnfinishedLine(*this, lineStart, end);
}

}  // namespace lexidor
