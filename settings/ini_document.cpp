#include "settings/ini_document.h"

#include <algorithm>

namespace profile {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
    // A carriage return can only be left over from a last line without a line feed.
    constexpr std::string_view kTrimmed = " \t\r";
    const size_t first = text.find_first_not_of(kTrimmed);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kTrimmed) - first + 1);
}

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return LowerAscii(x) == LowerAscii(y);
           });
}

std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// The written form of a value: quoted exactly when reading it back would otherwise lose blanks
// at its ends or a pair of quotes that belongs to it.
std::string Encode(std::string_view value) {
    // Unquote wants a quote at both ends, so a value that only ends in one is written bare. The
    // value "a", quotes included, is written as ""a"" and loses just the outer pair on reading.
    const bool needsQuotes =
        !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) || value.front() == '"');
    if (!needsQuotes) {
        return std::string(value);
    }
    std::string quoted;
    quoted.reserve(value.size() + 2);
    quoted += '"';
    quoted += value;
    quoted += '"';
    return quoted;
}

enum class LineKind { kOther, kSection, kKey };

// name and value are views into the classified text and go stale once that line is changed.
struct ClassifiedLine {
    LineKind kind = LineKind::kOther;
    std::string_view name;   // section or key name
    std::string_view value;  // key lines: the value as read
    size_t valueStart = 0;   // key lines: offset in the line where the written value begins
};

ClassifiedLine Classify(std::string_view text, bool firstLine) {
    size_t offset = 0;
    if (firstLine && text.starts_with(kByteOrderMark)) {
        offset = kByteOrderMark.size();
    }
    const std::string_view body = Trim(text.substr(offset));
    ClassifiedLine line;
    if (body.empty() || body.front() == ';' || body.front() == '#') {
        return line;
    }
    if (body.front() == '[') {
        const size_t close = body.find(']');
        if (close != std::string_view::npos) {
            line.kind = LineKind::kSection;
            line.name = Trim(body.substr(1, close - 1));
        }
        // A "[" without a "]" leaves the line as kOther even when it holds "=", which is why
        // CanStore refuses keys that begin with "[".
        return line;
    }
    // Searched in text rather than body, so that offsets count from the start of the whole line,
    // byte order mark included; Set cuts the line at such an offset.
    const size_t equals = text.find('=', offset);
    if (equals == std::string_view::npos) {
        return line;
    }
    line.kind = LineKind::kKey;
    line.name = Trim(text.substr(offset, equals - offset));
    line.value = Unquote(Trim(text.substr(equals + 1)));
    // In "port0 =  80" the "=" is at 6 and valueStart moves from 7 to 9, so a rewrite keeps both
    // blanks.
    line.valueStart = equals + 1;
    while (line.valueStart < text.size() && IsBlank(text[line.valueStart])) {
        ++line.valueStart;
    }
    return line;
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != text.npos;
}

bool IsStorableName(std::string_view name) {
    return !name.empty() && !HasLineBreak(name) && Trim(name) == name &&
           name.find('\0') == std::string_view::npos;
}

}  // namespace

IniDocument IniDocument::Parse(std::string_view bytes) {
    IniDocument document;
    while (!bytes.empty()) {
        const size_t feed = bytes.find('\n');
        Line line;
        if (feed == std::string_view::npos) {
            line.text = std::string(bytes);
            bytes = {};
        } else {
            // For "a=1\r\n" feed is 4, textLength 3 and the ending two bytes long. The test for
            // feed > 0 keeps an empty first line from reading before the start.
            const bool crlf = feed > 0 && bytes[feed - 1] == '\r';
            const size_t textLength = crlf ? feed - 1 : feed;
            line.text = std::string(bytes.substr(0, textLength));
            line.ending = std::string(bytes.substr(textLength, feed + 1 - textLength));
            bytes.remove_prefix(feed + 1);
        }
        document.lines_.push_back(std::move(line));
    }
    return document;
}

bool IniDocument::CanStore(std::string_view section, std::string_view key, std::string_view value) {
    // A refused name would read back as another one: "a]b" as a section ends at "a", and so does
    // "a=b" as a key.
    if (!IsStorableName(section) || section.find(']') != section.npos) {
        return false;
    }
    if (!IsStorableName(key) || key.find('=') != key.npos || key.front() == '[' ||
        key.front() == ';' || key.front() == '#') {
        return false;
    }
    return !HasLineBreak(value) && value.find('\0') == std::string_view::npos;
}

// Returns at the first matching key in any section of that name. Until then it moves the insertion
// point past the header and the key lines of the first such section, so that comments and blank
// lines after its last key stay below a new one. With the header at index 2 and keys at 3 and 4, a
// missing key gets position 5.
IniDocument::KeyPosition IniDocument::Locate(std::string_view section, std::string_view key) const {
    KeyPosition position{std::string_view::npos, false};
    bool inSection = false;
    bool inFirstSection = false;
    bool sectionSeen = false;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const ClassifiedLine line = Classify(lines_[i].text, i == 0);
        if (line.kind == LineKind::kSection) {
            inSection = EqualIgnoringCase(line.name, section);
            inFirstSection = inSection && !sectionSeen;
            sectionSeen = sectionSeen || inSection;
            if (inFirstSection) {
                position.line = i + 1;
            }
        } else if (line.kind == LineKind::kKey && inSection) {
            if (EqualIgnoringCase(line.name, key)) {
                return {i, true};
            }
            if (inFirstSection) {
                position.line = i + 1;
            }
        }
    }
    return position;
}

std::optional<std::string> IniDocument::Find(std::string_view section, std::string_view key) const {
    const KeyPosition position = Locate(section, key);
    if (!position.found) {
        return std::nullopt;
    }
    return std::string(Classify(lines_[position.line].text, position.line == 0).value);
}

std::vector<IniDocument::KeyValue> IniDocument::KeysOf(std::string_view section) const {
    std::vector<KeyValue> keys;
    bool inSection = false;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const ClassifiedLine line = Classify(lines_[i].text, i == 0);
        if (line.kind == LineKind::kSection) {
            inSection = EqualIgnoringCase(line.name, section);
        } else if (line.kind == LineKind::kKey && inSection) {
            keys.push_back({std::string(line.name), std::string(line.value)});
        }
    }
    return keys;
}

std::string IniDocument::NewLineEnding() const {
    // The first line decides for the whole document; an empty document, or a single line without
    // an ending, gives "\n".
    return (!lines_.empty() && lines_.front().ending == "\r\n") ? "\r\n" : "\n";
}

IniDocument::SetResult IniDocument::Set(std::string_view section, std::string_view key,
                                        std::string_view value) {
    // Checked before anything is touched, so a rejected call leaves the document as it was.
    if (!CanStore(section, key, value)) {
        return SetResult::kRejected;
    }
    const KeyPosition position = Locate(section, key);
    if (position.found) {
        Line& line = lines_[position.line];
        const ClassifiedLine current = Classify(line.text, position.line == 0);
        // Compares the value as read, so a line that holds it in needless quotes keeps them.
        if (current.value == value) {
            return SetResult::kUnchanged;
        }
        line.text = line.text.substr(0, current.valueStart) + Encode(value);
        return SetResult::kChanged;
    }

    const std::string ending = NewLineEnding();
    std::string keyLine = std::string(key) + "=" + Encode(value);
    if (position.line != std::string_view::npos) {
        // The line before the insertion point may be the last one and lack an ending.
        Line& previous = lines_[position.line - 1];
        // Without an ending here the new key line would run on from the previous text. The index
        // is valid because an insertion point is at least 1, just after a header.
        if (previous.ending.empty()) {
            previous.ending = ending;
        }
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(position.line),
                      Line{std::move(keyLine), ending});
        return SetResult::kChanged;
    }
    if (!lines_.empty()) {
        if (lines_.back().ending.empty()) {
            lines_.back().ending = ending;
        }
        // Sets the new section off by an empty line, unless the document is empty or already ends
        // in a blank line.
        if (!Trim(lines_.back().text).empty()) {
            lines_.push_back(Line{"", ending});
        }
    }
    lines_.push_back(Line{"[" + std::string(section) + "]", ending});
    lines_.push_back(Line{std::move(keyLine), ending});
    return SetResult::kChanged;
}

// Text and ending together cover every byte Parse was given, so an unchanged document comes out
// identical.
std::string IniDocument::Serialize() const {
    size_t size = 0;
    for (const Line& line : lines_) {
        size += line.text.size() + line.ending.size();
    }
    std::string bytes;
    bytes.reserve(size);
    for (const Line& line : lines_) {
        bytes += line.text;
        bytes += line.ending;
    }
    return bytes;
}

}  // namespace profile
