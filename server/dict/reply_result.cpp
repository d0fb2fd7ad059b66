// A reply's first status code read as its class.

#include "server/dict/reply_result.h"

#include <charconv>

namespace websterd {

// The code must fill exactly the first three characters: "250 ok" stops at the space and passes,
// while "25 ok", "2500 ok" and an empty reply give kError. Codes without a case of their own go by
// range, so 110 and 250 give kOk and 430 gives kError.
DictResult DictResultOf(std::string_view reply) {
    int code = 0;
    const auto [end, fault] = std::from_chars(reply.data(), reply.data() + reply.size(), code);
    if (fault != std::errc() || end != reply.data() + 3) {
        return DictResult::kError;
    }
    switch (code) {
        case 150:
        case 152:
            return DictResult::kFound;
        case 552:
            return DictResult::kNoMatch;
        case 550:
        case 554:
            return DictResult::kNoDatabase;
        case 551:
        case 555:
            return DictResult::kNoStrategy;
        case 500:
        case 501:
            return DictResult::kSyntax;
        case 502:
        case 503:
        case 504:
            return DictResult::kNotImplemented;
        case 420:
        case 421:
            return DictResult::kUnavailable;
        default:
            return code >= 100 && code < 300 ? DictResult::kOk : DictResult::kError;
    }
}

}  // namespace websterd
