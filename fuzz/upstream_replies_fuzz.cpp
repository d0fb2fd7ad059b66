// Arbitrary bytes as an upstream DICT server might send them, read by the gateway's reply
// reader under small limits. The first byte sets the size of the pieces the rest arrives in.
// Every reply read must be whole (one final status line, at its end, none before it), carry a
// text only after a status line that announces one, and hold no more than the limits allow;
// the pieces must not change what is read; after a failure nothing more is read.
#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "server/upstream/dict_reply_reader.h"

namespace {

constexpr websterd::DictReplyLimits kLimits{.maxBytes = 2048, .maxLines = 40, .maxLineLength = 200};

void Check(bool condition) {
    if (!condition) {
        abort();
    }
}

struct Reading {
    std::vector<websterd::DictReply> replies;
    std::string failure;
};

Reading Read(std::string_view bytes, size_t piece) {
    websterd::DictReplyReader reader(kLimits);
    Reading reading;
    for (size_t at = 0; at < bytes.size(); at += piece) {
        const bool failedBefore = reader.Failed();
        reader.Received(bytes.substr(at, piece));
        websterd::DictReply reply;
        while (reader.TakeReply(reply)) {
            Check(!failedBefore);
            reading.replies.push_back(std::move(reply));
        }
    }
    reading.failure = reader.Failure();
    return reading;
}

void CheckWhole(const websterd::DictReply& reply) {
    Check(!reply.statuses.empty());
    size_t bytes = 0;
    size_t lines = 0;
    for (size_t at = 0; at < reply.statuses.size(); ++at) {
        const auto& status = reply.statuses[at];
        const bool last = at + 1 == reply.statuses.size();
        Check(status.code >= 100 && status.code <= 599);
        Check((status.code >= 200) == last);
        Check(status.hasBody == websterd::DictCodeHasBody(status.code));
        Check(status.hasBody || status.body.empty());
        Check(status.text.size() <= kLimits.maxLineLength);
        Check(status.text.find('\n') == std::string::npos);
        Check(status.body.empty() || status.body.back() == '\n');
        bytes += status.text.size() + status.body.size();
        lines += 1 + static_cast<size_t>(std::count(status.body.begin(), status.body.end(), '\n'));
    }
    Check(bytes <= kLimits.maxBytes);
    Check(lines <= kLimits.maxLines);
}

bool Same(const Reading& one, const Reading& other) {
    if (one.failure != other.failure || one.replies.size() != other.replies.size()) {
        return false;
    }
    for (size_t at = 0; at < one.replies.size(); ++at) {
        const auto& a = one.replies[at].statuses;
        const auto& b = other.replies[at].statuses;
        if (a.size() != b.size()) {
            return false;
        }
        for (size_t status = 0; status < a.size(); ++status) {
            if (a[status].code != b[status].code || a[status].text != b[status].text ||
                a[status].body != b[status].body) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const size_t piece = data[0] % 16 + 1;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const Reading whole = Read(bytes, bytes.size() + 1);
    for (const auto& reply : whole.replies) {
        CheckWhole(reply);
    }
    Check(Same(whole, Read(bytes, piece)));
    return 0;
}
