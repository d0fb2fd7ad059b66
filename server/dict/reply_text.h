// The framing of DICT replies: status lines, and text bodies sent line by line with a period
// doubled where a line begins with one, closed by a line holding a single period. Every line
// ends in CR LF and none is longer than the DICT limit of 1,024 octets with its CR LF: a longer
// line of text is cut, at a character boundary of its UTF-8, into lines that fit. With the MIME
// option a text body opens with its header and a blank line. It forms the lines only; which
// ones a command sends is the session's business (dict_session.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace websterd {

// The longest line sent, its CR LF included.
inline constexpr size_t kMaxDictLineLength = 1024;

// "code text" as one line; text is the server's own, short and free of line breaks.
void AppendStatusLine(std::string& reply, std::string_view line);

enum class TextHeader { kNone, kMime };

// The text body that follows a 1yz status line: the header when asked for, every line of text
// (lines ended by LF; a last line without one is sent too; every CR and NUL is left out), then the
// closing period.
void AppendTextBody(std::string& reply, std::string_view text, TextHeader header);

}  // namespace websterd
