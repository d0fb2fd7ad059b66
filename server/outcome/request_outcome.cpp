// The label value of each kind.

#include "server/outcome/request_outcome.h"

#include <array>

namespace websterd {

// Turns the enumerators of the request counters into text by using their numeric value as an index
// into a table, one overload per enum. The order of the names must therefore follow the order of
// the enumerators in the header, and the lookup has no bounds check. The views point at string
// literals, so they stay valid after the local table is gone.
std::string_view Label(Protocol protocol) {
    constexpr std::array<std::string_view, kProtocols> kNames = {"webster", "dict"};
    return kNames[static_cast<size_t>(protocol)];
}

std::string_view Label(WebsterRequest request) {
    constexpr std::array<std::string_view, kWebsterRequests> kNames = {
        "index", "define", "complete", "endings", "unknown", "too_long"};
    return kNames[static_cast<size_t>(request)];
}

std::string_view Label(WebsterReply reply) {
    constexpr std::array<std::string_view, kWebsterReplies> kNames = {
        "done", "definition", "spelling", "wild", "completion", "ambiguous", "matches", "error"};
    return kNames[static_cast<size_t>(reply)];
}

std::string_view Label(DictRequest request) {
    // DictRequest::kShowOther has the value 6 and so picks "show_other". With a name too few this
    // would still compile, and the last kind would get an empty label.
    constexpr std::array<std::string_view, kDictRequests> kNames = {
        "define",      "match",      "show_db", "show_strat", "show_info",
        "show_server", "show_other", "client",  "status",     "help",
        "option",      "quit",       "auth",    "unknown",    "too_long"};
    return kNames[static_cast<size_t>(request)];
}

std::string_view Label(DictResult result) {
    constexpr std::array<std::string_view, kDictResults> kNames = {
        "found",           "ok",          "no_match", "no_database", "no_strategy", "syntax",
        "not_implemented", "unavailable", "error"};
    return kNames[static_cast<size_t>(result)];
}

}  // namespace websterd
