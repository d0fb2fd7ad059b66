/*
 * Turns parsed DICT replies into the plain words and error text that the webster side needs. Both
 * list readers share one walk over the body lines of the statuses with a given code, so a reply
 * without that code gives an empty list.
 */
#include "server/gateway/upstream_replies.h"

#include <algorithm>

#include "server/dict/command_line.h"

namespace websterd {

namespace {

// The field at place of each line of the bodies of code, each once, in their order.
std::vector<std::string> ListedFields(const DictReply& reply, int code, size_t place) {
    std::vector<std::string> fields;
    for (const auto& status : reply.statuses) {
        if (status.code != code) {
            continue;
        }
        std::string_view body = status.body;
        while (!body.empty()) {
            const size_t end = body.find('\n');
            const auto parts = SplitCommandLine(body.substr(0, end));
            // Dropping the line before looking at its fields lets the loop end on a last line that
            // has no newline.
            body.remove_prefix(end == std::string_view::npos ? body.size() : end + 1);
            // Lines that do not split, or are too short, are skipped. At place 1, `wn "cat"` gives
            // cat.
            if (parts && parts->size() > place &&
                std::ranges::find(fields, (*parts)[place]) == fields.end()) {
                fields.push_back((*parts)[place]);
            }
        }
    }
    return fields;
}

}  // namespace

std::vector<std::string> MatchedWords(const DictReply& reply) {
    return ListedFields(reply, 152, 1);  // `database "word"`
}

std::vector<std::string> ListedStrategies(const DictReply& reply) {
    return ListedFields(reply, 111, 0);  // `name "description"`
}

std::string DefinedWord(const DictStatus& status) {
    const auto parts = SplitCommandLine(status.text);
    return parts && !parts->empty() ? (*parts)[0] : std::string();
}

std::string WhyNoAnswer(std::string_view database, const UpstreamResult& result) {
    if (!result.reply) {
        return "database " + std::string(database) + " unavailable: " + result.failure;
    }
    // The reply must hold at least one status.
    const DictStatus& status = result.reply->statuses.back();
    const std::string said = std::to_string(status.code) + " " + status.text;
    // So 420 reads as unavailable, 550 as a refusal.
    return status.code < 500
               ? "database " + std::string(database) + " unavailable: upstream said " + said
               : "database " + std::string(database) + ": upstream said " + said;
}

}  // namespace websterd
