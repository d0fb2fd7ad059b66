#include "server/dict/reply_text.h"

namespace websterd {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kMimeHeader =
    "Content-type: text/plain; charset=utf-8\r\n"
    "Content-transfer-encoding: 8bit\r\n"
    "\r\n";

// The room for a line's text: the limit less its CR LF and a period that may be doubled.
constexpr size_t kMaxTextLength = kMaxDictLineLength - kLineEnd.size() - 1;

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// NUL and CR are bytes no client expects inside a line: they are left out, before the period
// that opens what is left is doubled.
bool IsDropped(char c) {
    return c == '\0' || c == '\r';
}

void AppendStuffedLine(std::string& reply, std::string_view line) {
    bool first = true;
    for (const char c : line) {
        if (IsDropped(c)) {
            continue;
        }
        if (first && c == '.') {
            reply += '.';
        }
        first = false;
        reply += c;
    }
    reply += kLineEnd;
}

// One line of text, cut into pieces that fit, never inside a UTF-8 sequence.
void AppendTextLine(std::string& reply, std::string_view line) {
    while (line.size() > kMaxTextLength) {
        size_t cut = kMaxTextLength;
        while (cut > 0 && IsContinuationByte(line[cut])) {
            --cut;
        }
        if (cut == 0) {
            cut = kMaxTextLength;  // not UTF-8 at all: cut at the limit
        }
        AppendStuffedLine(reply, line.substr(0, cut));
        line.remove_prefix(cut);
    }
    AppendStuffedLine(reply, line);
}

}  // namespace

void AppendStatusLine(std::string& reply, std::string_view line) {
    reply += line;
    reply += kLineEnd;
}

void AppendTextBody(std::string& reply, std::string_view text, TextHeader header) {
    if (header == TextHeader::kMime) {
        reply += kMimeHeader;
    }
    while (!text.empty()) {
        const size_t end = text.find('\n');
        AppendTextLine(reply, text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    reply += '.';
    reply += kLineEnd;
}

}  // namespace websterd
