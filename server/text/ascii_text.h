// Turning outside text into the 7-bit text that the webster client shows.
//
// Dictionary data are UTF-8; a byte that does not start a valid UTF-8 sequence is read as a
// Windows-1252 character instead, since that is what a Windows client types. Each character
// outside ASCII becomes its closest ASCII spelling (e with an accent becomes e, a long dash
// "--") or is dropped when it has none. Control characters other than the tab are dropped as
// well, so the result never holds NUL, CR, LF or a byte with the high bit set. This file does
// not wrap lines or touch braces; see definition_text.h for that.
#pragma once

#include <string>
#include <string_view>

namespace websterd {

// Appends the 7-bit form of text to out.
void AppendAscii(std::string_view text, std::string& out);

// The 7-bit form of text.
std::string ToAscii(std::string_view text);

// Appends the 7-bit spelling of one character: nothing for a control character other than the
// tab, nor for a character that has none.
void AppendAsciiSpelling(char32_t codePoint, std::string& out);

// Lower-cases ASCII letters and leaves every other byte alone; headwords and requests are
// compared in this folded form.
inline char FoldCase(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
std::string FoldCase(std::string_view text);

}  // namespace websterd
