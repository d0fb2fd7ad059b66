#include "server/webster/reply_lines.h"

namespace websterd {
namespace {

void AppendLine(std::string& reply, std::string_view text) {
    reply.append(text);
    reply.append("\r\n");
}

}  // namespace

void AppendTextLine(std::string& reply, std::string_view text) {
    while (text.size() > kMaxLineLength) {
        const size_t blank = text.rfind(' ', kMaxLineLength);
        if (blank == std::string_view::npos || blank == 0) {
            AppendLine(reply, text.substr(0, kMaxLineLength));
            text.remove_prefix(kMaxLineLength);
        } else {
            AppendLine(reply, text.substr(0, blank));
            text.remove_prefix(blank + 1);
        }
    }
    AppendLine(reply, text);
}

void AppendWordLine(std::string& reply, size_t number, std::string_view word) {
    reply.append(std::to_string(number));
    reply.push_back(' ');
    AppendLine(reply, word);
}

void AppendEndOfReply(std::string& reply) {
    reply.push_back(kEndOfReply);
}

}  // namespace websterd
