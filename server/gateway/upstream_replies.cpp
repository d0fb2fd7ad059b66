#include "server/gateway/upstream_replies.h"

#include <algorithm>

#include "server/dict/command_line.h"

namespace websterd {

std::vector<std::string> MatchedWords(const DictReply& reply) {
    std::vector<std::string> words;
    for (const auto& status : reply.statuses) {
        if (status.code != 152) {
            continue;
        }
        std::string_view body = status.body;
        while (!body.empty()) {
            const size_t end = body.find('\n');
            const auto parts = SplitCommandLine(body.substr(0, end));
            body.remove_prefix(end == std::string_view::npos ? body.size() : end + 1);
            if (parts && parts->size() >= 2 &&
                std::ranges::find(words, (*parts)[1]) == words.end()) {
                words.push_back((*parts)[1]);
            }
        }
    }
    return words;
}

std::string DefinedWord(const DictStatus& status) {
    const auto parts = SplitCommandLine(status.text);
    return parts && !parts->empty() ? (*parts)[0] : std::string();
}

std::string WhyNoAnswer(std::string_view database, const UpstreamResult& result) {
    if (!result.reply) {
        return "database " + std::string(database) + " unavailable: " + result.failure;
    }
    const DictStatus& status = result.reply->statuses.back();
    const std::string said = std::to_string(status.code) + " " + status.text;
    return status.code < 500
               ? "database " + std::string(database) + " unavailable: upstream said " + said
               : "database " + std::string(database) + ": upstream said " + said;
}

}  // namespace websterd
