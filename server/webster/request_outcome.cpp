// Request and reply kinds: their names and the reply's first word.

#include "server/webster/request_outcome.h"

#include <array>
#include <utility>

namespace websterd {

// The names stand in the order of the enum, whose value is the index, unchecked. A kind added
// without its name here would get an empty one, as the array's size comes from kRequestKinds.
std::string_view RequestKindName(RequestKind kind) {
    constexpr std::array<std::string_view, kRequestKinds> kNames = {
        "index", "define", "complete", "endings", "unknown", "too_long"};
    return kNames[static_cast<size_t>(kind)];
}

// Indexed by the enum's value like the request names, so the two orders must change together.
std::string_view ReplyKindName(ReplyKind kind) {
    constexpr std::array<std::string_view, kReplyKinds> kNames = {
        "done", "definition", "spelling", "wild", "completion", "ambiguous", "matches", "error"};
    return kNames[static_cast<size_t>(kind)];
}

ReplyKind ReplyKindOf(std::string_view reply) {
    constexpr std::array<std::pair<std::string_view, ReplyKind>, 7> kFirstWords = {{
        {"DEFINITION", ReplyKind::kDefinition},
        {"SPELLING", ReplyKind::kSpelling},
        {"WILD", ReplyKind::kWild},
        {"COMPLETION", ReplyKind::kCompletion},
        {"AMBIGUOUS", ReplyKind::kAmbiguous},
        {"MATCHS", ReplyKind::kMatches},
        {"ERROR", ReplyKind::kError},
    }};
    // A reply that opens with the end mark has no first word to look up, so it is settled before
    // the table.
    if (reply.starts_with('\x80')) {
        return ReplyKind::kDone;
    }
    for (const auto& [word, kind] : kFirstWords) {
        if (reply.starts_with(word)) {
            return kind;
        }
    }
    return ReplyKind::kError;
}

}  // namespace websterd
