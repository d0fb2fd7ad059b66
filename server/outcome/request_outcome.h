// What one request asked and how it was answered, in a few kinds of each protocol's own, for the
// server's counters: a webster request by its keyword and its reply by the reply's first word, a
// DICT command by its name (SHOW by what it shows) and its reply by a class of status codes. The
// protocols' sessions say which kinds; this file only names them, as label values. It reads no
// request and no reply.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

namespace websterd {

enum class Protocol : uint8_t { kWebster, kDict };
constexpr size_t kProtocols = 2;

enum class WebsterRequest : uint8_t { kIndex, kDefine, kComplete, kEndings, kUnknown, kTooLong };
constexpr size_t kWebsterRequests = 6;

enum class WebsterReply : uint8_t {
    kDone,  // the empty reply, as to an INDEX that selects
    kDefinition,
    kSpelling,
    kWild,
    kCompletion,
    kAmbiguous,
    kMatches,
    kError,
};
constexpr size_t kWebsterReplies = 8;

enum class DictRequest : uint8_t {
    kDefine,
    kMatch,
    kShowDatabases,
    kShowStrategies,
    kShowInformation,
    kShowServer,
    kShowOther,  // SHOW of nothing it knows
    kClient,
    kStatus,
    kHelp,
    kOption,
    kQuit,
    kAuthentication,  // AUTH and the SASL commands, not implemented
    kUnknown,
    kTooLong,
};
constexpr size_t kDictRequests = 15;

// By the status code the reply opens with.
enum class DictResult : uint8_t {
    kFound,           // 150 definitions, 152 matches
    kOk,              // every other text (110 to 114) or completion (2xx)
    kNoMatch,         // 552
    kNoDatabase,      // 550 invalid database, 554 none present
    kNoStrategy,      // 551 invalid strategy, 555 none available
    kSyntax,          // 500, 501
    kNotImplemented,  // 502, 503, 504
    kUnavailable,     // 420, 421
    kError,           // any other
};
constexpr size_t kDictResults = 9;

struct WebsterOutcome {
    WebsterRequest request = WebsterRequest::kUnknown;
    WebsterReply reply = WebsterReply::kError;
    bool keptReply = false;  // a DEFINE answered with a kept reply
};

struct DictOutcome {
    DictRequest request = DictRequest::kUnknown;
    DictResult result = DictResult::kError;
    bool keptReply = false;  // a DEFINE answered with a kept reply
};

// The alternatives in the order of Protocol.
using RequestOutcome = std::variant<WebsterOutcome, DictOutcome>;

inline Protocol ProtocolOf(const RequestOutcome& outcome) {
    return static_cast<Protocol>(outcome.index());
}

// Lower-case names, as label values: "webster", "define", "show_db", "no_match".
std::string_view Label(Protocol protocol);
std::string_view Label(WebsterRequest request);
std::string_view Label(WebsterReply reply);
std::string_view Label(DictRequest request);
std::string_view Label(DictResult result);

}  // namespace websterd
