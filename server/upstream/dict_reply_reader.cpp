/*
 * Bytes are gathered into lines, and each line goes either to the body of the latest status or is
 * parsed as a new status. A status of 200 or more completes the reply, which moves to a queue for
 * TakeReply and resets the counts. The limits are checked before a line is taken.
 */
#include "server/upstream/dict_reply_reader.h"

#include <utility>

namespace websterd {

// These codes are all below 200, so the status that ends a reply has no body to wait for.
bool DictCodeHasBody(int code) {
    return (code >= 110 && code <= 114) || code == 151 || code == 152;
}

void DictReplyReader::Received(std::string_view bytes) {
    while (!bytes.empty() && !Failed()) {
        const size_t end = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, end);
        // A line may end in CR LF or LF alone; its CR is not counted against the limit.
        if (partialLine_.size() + piece.size() > limits_.maxLineLength + 1) {
            Fail("line over " + std::to_string(limits_.maxLineLength) + " bytes");
            return;
        }
        partialLine_.append(piece);
        if (end == std::string_view::npos) {
            return;
        }
        bytes.remove_prefix(end + 1);
        std::string_view line = partialLine_;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.size() > limits_.maxLineLength) {
            Fail("line over " + std::to_string(limits_.maxLineLength) + " bytes");
            return;
        }
        // Line ends count too: "250 ok" with CR LF adds 7 + 1 = 8.
        replyBytes_ += partialLine_.size() + 1;
        ++replyLines_;
        if (replyBytes_ > limits_.maxBytes) {
            Fail("reply over " + std::to_string(limits_.maxBytes) + " bytes");
            return;
        }
        if (replyLines_ > limits_.maxLines) {
            Fail("reply over " + std::to_string(limits_.maxLines) + " lines");
            return;
        }
        // The line views partialLine_, which may be cleared only afterwards.
        TakeLine(line);
        partialLine_.clear();
    }
}

void DictReplyReader::TakeLine(std::string_view line) {
    if (!inBody_) {
        TakeStatusLine(line);
        return;
    }
    if (line == ".") {
        inBody_ = false;
        return;
    }
    // A body line sent as "..x" is kept as ".x"; only a lone period ends the body.
    if (line.starts_with('.')) {
        line.remove_prefix(1);
    }
    std::string& body = current_.statuses.back().body;
    body.append(line);
    body.push_back('\n');
}

void DictReplyReader::TakeStatusLine(std::string_view line) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // "250" and "250 ok" pass; "2500" and "650 ok" do not.
    if (line.size() < 3 || !digit(line[0]) || !digit(line[1]) || !digit(line[2]) || line[0] < '1' ||
        line[0] > '5' || (line.size() > 3 && line[3] != ' ')) {
        Fail("not a DICT status line");
        return;
    }
    DictStatus status;
    status.code = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
    status.text = line.size() > 4 ? line.substr(4) : std::string_view();
    status.hasBody = DictCodeHasBody(status.code);
    inBody_ = status.hasBody;
    const bool final = status.code >= 200;
    current_.statuses.push_back(std::move(status));
    if (final) {
        whole_.push_back(std::move(current_));
        current_ = DictReply();
        replyBytes_ = 0;
        replyLines_ = 0;
    }
}

bool DictReplyReader::TakeReply(DictReply& reply) {
    if (whole_.empty()) {
        return false;
    }
    reply = std::move(whole_.front());
    whole_.pop_front();
    return true;
}

// The reason must not be empty, as Failed() tests for that. Whole replies already queued can still
// be taken.
void DictReplyReader::Fail(std::string why) {
    failure_ = std::move(why);
    partialLine_.clear();
    current_ = DictReply();
}

}  // namespace websterd
