// What a webster request asked for and what its reply was, in a few kinds, for the server's
// counters: the request by its keyword, the reply by its first word. It answers nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace websterd {

enum class RequestKind : uint8_t { kIndex, kDefine, kComplete, kEndings, kUnknown, kTooLong };
constexpr size_t kRequestKinds = 6;

enum class ReplyKind : uint8_t {
    kDone,  // the empty reply, as to an INDEX that selects
    kDefinition,
    kSpelling,
    kWild,
    kCompletion,
    kAmbiguous,
    kMatches,
    kError,
};
constexpr size_t kReplyKinds = 8;

struct RequestOutcome {
    RequestKind request = RequestKind::kUnknown;
    ReplyKind reply = ReplyKind::kError;
    bool keptReply = false;  // a DEFINE answered with a kept reply
};

// Lower-case names, as label values.
std::string_view RequestKindName(RequestKind kind);
std::string_view ReplyKindName(ReplyKind kind);

// The kind of one whole reply, by its first word.
ReplyKind ReplyKindOf(std::string_view reply);

}  // namespace websterd
