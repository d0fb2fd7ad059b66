// Reading outside text one character at a time: a well-formed UTF-8 sequence is one character,
// and any other byte is read as the Windows-1252 character it is there, since that is what a
// Windows client types and what old dictionary files hold. And writing a character as UTF-8.
// What becomes of a character (spelled in ASCII, kept, dropped) is decided by the callers
// (ascii_text.h, text_form.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace websterd {

// The character that begins at text[at] (at < text.size()), written to codePoint, and how many
// bytes it takes. A byte of Windows-1252's five holes reads as U+FFFD.
size_t ReadCharacter(std::string_view text, size_t at, char32_t& codePoint);

// Appends codePoint (a Unicode scalar value) in UTF-8.
void AppendUtf8(char32_t codePoint, std::string& out);

// Where the run of printable ASCII (0x20 to 0x7E) that starts at text[at] ends. Eight bytes
// are looked at a time while all of them are printable, since dictionary text is mostly runs
// of some tens of them.
size_t PrintableRunEnd(std::string_view text, size_t at);

// Appends text to out, its runs of printable ASCII as they stand, since dictionary text is
// mostly those, and each other character as appendOther(codePoint, out) makes it.
template <typename AppendOther>
void AppendCharacters(std::string_view text, std::string& out, AppendOther appendOther) {
    size_t at = 0;
    while (at < text.size()) {
        const size_t plainEnd = PrintableRunEnd(text, at);
        out.append(text, at, plainEnd - at);
        at = plainEnd;
        if (at == text.size()) {
            break;
        }
        char32_t codePoint = 0;
        at += ReadCharacter(text, at, codePoint);
        appendOther(codePoint, out);
    }
}

}  // namespace websterd
