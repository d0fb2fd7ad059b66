// The lines of a reply as they go on the wire: each ended by CR LF, none longer than
// kMaxLineLength bytes before its CR LF, and the reply closed by the end-of-response mark, the
// single byte 0x80. The text given here must already be 7-bit and free of line breaks
// (ascii_text.h); these functions only frame it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace websterd {

inline constexpr size_t kMaxLineLength = 500;
inline constexpr char kEndOfReply = '\x80';

// Appends text as one line, or, when it is too long, as several: each cut at the last blank
// that keeps it within the limit (the blank itself dropped), or at the limit when there is none.
void AppendTextLine(std::string& reply, std::string_view text);

// Appends "n word": a candidate, numbered from 1. Words are headwords or cross references,
// short enough to fit one line.
void AppendWordLine(std::string& reply, size_t number, std::string_view word);

void AppendEndOfReply(std::string& reply);

// "ERROR RECOVERABLE reason" as a whole reply, with the client's own text (made 7-bit) after it
// when given; cut to one line, since a second line would be read as a header of its own.
void AppendRecoverableError(std::string& reply, std::string_view reason,
                            std::string_view detail = {});

// A header, then its words as "n word" lines, as a whole reply; the header alone with " 0"
// when there are none.
void AppendWordList(std::string& reply, std::string_view header,
                    const std::vector<std::string>& words);

}  // namespace websterd
