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

}  // namespace

char* ResponseReader::AppendReceived(int count) {
    count = std::min(count, kReceiveSize);
    char* end = pendingData_ + pendingLength_;
    if (std::memchr(receiveBuffer_, '\0', count) == nullptr) {
        end = std::copy_n(receiveBuffer_, count, end);
    } else {
        end = std::remove_copy(receiveBuffer_, receiveBuffer_ + count, end, '\0');
    }
    *end = '\0';
    pendingLength_ = static_cast<uint16_t>(end - pendingData_);
    return end;
}

void ResponseReader::KeepUnfinishedLine(const char* lineStart, const char* end) {
    const size_t unfinished = std::min<size_t>(end - lineStart, kLineLimit);
    if (lineStart != pendingData_) {
        std::memmove(pendingData_, lineStart, unfinished);
    }
    pendingData_[unfinished] = '\0';
    pendingLength_ = static_cast<uint16_t>(unfinished);
}

std::optional<ReplyBound> ResponseReader::BoundPassedByLine(uint64_t bytesThrough,
                                                            bool isWord) const {
    if (bytesThrough > ReplyBounds::kMaxBytes) {
        return ReplyBound::kBytes;
    }
    if (replyLines_ >= ReplyBounds::kMaxLines) {
        return ReplyBound::kLines;
    }
    if (isWord && replyWords_ >= ReplyBounds::kMaxWords) {
        return ReplyBound::kWords;
    }
    return std::nullopt;
}

void ResponseReader::StartNextReply() {
    replyBytes_ = 0;
    replyLines_ = 0;
    replyWords_ = 0;
}

void ResponseReader::CutOffReply(ReplyBound bound, ReplyLineHandler& handler) {
    pendingLength_ = 0;
    pendingData_[0] = '\0';
    StartNextReply();
    handler.ReplyTooLong(bound);
}

void ResponseReader::TakeReceived(int count, ReplyLineHandler& handler) {
    // The reply's bytes before this point are in replyBytes_ already.
    const char* counted = pendingData_ + pendingLength_;
    const char* const end = AppendReceived(count);
    const char* lineStart = pendingData_;
    for (;;) {
        const CopiedLine line = CopyLine(lineStart, end, replyLine_);
        if (line.stop == end) {
            break;
        }
        const uint64_t bytesBefore = replyBytes_ + static_cast<uint64_t>(line.stop - counted);
        if (static_cast<unsigned char>(*line.stop) == kEndOfResponse) {
            if (bytesBefore > ReplyBounds::kMaxBytes) {
                CutOffReply(ReplyBound::kBytes, handler);
                return;
            }
            StartNextReply();
            counted = line.stop + 1;
            handler.HandleServerLine(nullptr);  // the bytes before the mark are dropped
        } else {
            const bool isWord = handler.ExpectsCandidateWord();
            if (const std::optional<ReplyBound> passed =
                    BoundPassedByLine(bytesBefore + 1, isWord)) {
                CutOffReply(*passed, handler);
                return;
            }
            ++replyLines_;
            replyWords_ += isWord ? 1 : 0;
            if (line.length > 0) {
                replyLine_[line.length - 1] = '\n';
            }
            replyLine_[line.length] = '\0';
            handler.HandleServerLine(replyLine_);
        }
        lineStart = line.stop + 1;
        pendingLength_ = static_cast<uint16_t>(end - lineStart);
    }
    replyBytes_ += static_cast<uint32_t>(end - counted);
    if (replyBytes_ > ReplyBounds::kMaxBytes) {
        CutOffReply(ReplyBound::kBytes, handler);
        return;
    }
    KeepUnfinishedLine(lineStart, end);
}

}  // namespace lexidor
