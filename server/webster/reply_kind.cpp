// A reply's first word, or the end mark alone, read as its kind.

#include "server/webster/reply_kind.h"

#include <array>
#include <utility>

namespace websterd {

// The end mark is tested first because only an empty reply begins with it; others carry it last.
// The table's order is free, as no word in it begins another. Text that matches nothing, even an
// empty view, counts as an error.
WebsterReply WebsterReplyOf(std::string_view reply) {
    constexpr std::array<std::pair<std::string_view, WebsterReply>, 7> kFirstWords = {{
        {"DEFINITION", WebsterReply::kDefinition},
        {"SPELLING", WebsterReply::kSpelling},
        {"WILD", WebsterReply::kWild},
        {"COMPLETION", WebsterReply::kCompletion},
        {"AMBIGUOUS", WebsterReply::kAmbiguous},
        {"MATCHS", WebsterReply::kMatches},
        {"ERROR", WebsterReply::kError},
    }};
    if (reply.starts_with('\x80')) {
        return WebsterReply::kDone;
    }
    for (const auto& [word, kind] : kFirstWords) {
        if (reply.starts_with(word)) {
            return kind;
        }
    }
    return WebsterReply::kError;
}

}  // namespace websterd
