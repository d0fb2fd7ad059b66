// The two forms in which websterd sends text, one for each protocol: 7-bit for the webster
// client, which shows nothing else, and UTF-8 for DICT. Every maker of text sent to a client
// (a definition, a headword, a database's description) takes the form it is to make.
//
// Outside text is read as UTF-8, a byte that is not part of a valid sequence as Windows-1252
// (code_points.h). In 7-bit text each character outside ASCII is spelled in ASCII
// (ascii_text.h); in UTF-8 text it stays as it is, and a Windows-1252 byte becomes its
// character, so the result is always well-formed UTF-8. In both forms control characters other
// than the tab are dropped, so the result never holds NUL, CR or a C1 control. This file does
// not wrap lines, take out braces or frame replies: that is each protocol's business.
#pragma once

#include <string>
#include <string_view>

namespace websterd {

enum class TextForm { kAscii, kUtf8 };

enum class Markup;  // gcide_markup.h

// Appends text in form; line breaks are dropped with the other control characters.
void AppendInForm(std::string_view text, TextForm form, std::string& out);

// A database's entry (or any text of it) ready to send in form: each line as AppendInForm
// makes it, line breaks kept as LF, and the database's markup rendered (gcide_markup.h).
std::string RenderedText(std::string_view text, Markup markup, TextForm form);

}  // namespace websterd
