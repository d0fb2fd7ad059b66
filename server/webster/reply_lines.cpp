/*
 * Frames replies by appending to a string the caller owns, leaving what it already holds
 * untouched. Text lines are wrapped to the limit, word lines are not; the functions for errors and
 * word lists also append the end mark, while after single lines the caller must add it.
 */
#include "server/webster/reply_lines.h"

#include "server/text/ascii_text.h"

namespace websterd {
namespace {

void AppendLine(std::string& reply, std::string_view text) {
    reply.append(text);
    reply.append("\r\n");
}

}  // namespace

void AppendTextLine(std::string& reply, std::string_view text) {
    while (text.size() > kMaxLineLength) {
        // The search includes index 500, so 500 bytes followed by a blank stay one full line. A
        // blank at index 0 would yield an empty line and counts as none: 1200 bytes without blanks
        // become 500, 500 and 200.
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

void AppendRecoverableError(std::string& reply, std::string_view reason, std::string_view detail) {
    std::string line = "ERROR RECOVERABLE ";
    line += reason;
    if (!detail.empty()) {
        line += ' ';
        AppendAscii(detail, line);
    }
    if (line.size() > kMaxLineLength) {
        line.resize(kMaxLineLength);
    }
    AppendTextLine(reply, line);
    AppendEndOfReply(reply);
}

void AppendWordList(std::string& reply, std::string_view header,
                    const std::vector<std::string>& words) {
    if (words.empty()) {
        AppendTextLine(reply, std::string(header) + " 0");
    } else {
        AppendTextLine(reply, header);
        for (size_t i = 0; i < words.size(); ++i) {
            AppendWordLine(reply, i + 1, words[i]);
        }
    }
    AppendEndOfReply(reply);
}

}  // namespace websterd
