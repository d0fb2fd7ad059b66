/*
 * Reads a line in one pass, each part running from a non-blank to the next blank outside quotes,
 * gives up the whole line at the first unreadable character, and quotes text for replies.
 */
#include "server/dict/command_line.h"

namespace websterd {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsControl(char c) {
    // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would count as below 0x20
    // without this cast.
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && c != '\t') || byte == 0x7F;
}

}  // namespace

std::optional<std::vector<std::string>> SplitCommandLine(std::string_view line) {
    std::vector<std::string> parts;
    size_t at = 0;
    while (true) {
        while (at < line.size() && IsBlank(line[at])) {
            ++at;
        }
        if (at == line.size()) {
            return parts;
        }
        // Made before any character is read, so that "" yields an empty parameter that still
        // counts.
        std::string& part = parts.emplace_back();
        char quote = 0;  // the quote of the string being read, 0 outside one
        for (; at < line.size() && (quote != 0 || !IsBlank(line[at])); ++at) {
            const char c = line[at];
            if (IsControl(c)) {
                return std::nullopt;
            }
            if (c == '\\') {
                // The character after a backslash is taken as it is, inside quotes too, so \" does
                // not close a string.
                if (++at == line.size() || IsControl(line[at])) {
                    return std::nullopt;
                }
                part += line[at];
            } else if (quote != 0 && c == quote) {
                quote = 0;
            } else if (quote == 0 && (c == '"' || c == '\'')) {
                quote = c;
            } else {
                part += c;
            }
        }
        if (quote != 0) {
            return std::nullopt;
        }
    }
}

void AppendQuoted(std::string_view text, std::string& out) {
    out += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    out += '"';
}

}  // namespace websterd
