/*
 * Outside text is decoded by AppendCharacters and written again one code point at a time, by the
 * rule of the form asked for. AppendInForm and RenderedText share that pass and differ in whether
 * LF survives it; RenderedText may add a second pass for the markup.
 */
#include "server/text/text_form.h"

#include <cstdint>

#include "server/text/ascii_text.h"
#include "server/text/code_points.h"
#include "server/text/gcide_markup.h"

namespace websterd {
namespace {

// LF counts as a control here, so a caller that keeps line breaks must test for it first.
bool IsControl(char32_t c) {
    return (c < 0x20 && c != '\t') || (c >= 0x7F && c < 0xA0);
}

// Whether a text's line breaks stay, as in an entry's lines, or go with the other controls.
enum class LineBreaks { kDropped, kKept };

void AppendFormed(std::string_view text, TextForm form, LineBreaks lineBreaks, std::string& out) {
    const bool keepBreaks = lineBreaks == LineBreaks::kKept;
    if (form == TextForm::kAscii) {
        AppendCharacters(text, out, [keepBreaks](char32_t codePoint, std::string& ascii) {
            if (keepBreaks && codePoint == '\n') {
                ascii.push_back('\n');
            } else {
                AppendAsciiSpelling(codePoint, ascii);
            }
        });
    } else {
        AppendCharacters(text, out, [keepBreaks](char32_t codePoint, std::string& utf8) {
            if ((keepBreaks && codePoint == '\n') || !IsControl(codePoint)) {
                AppendUtf8(codePoint, utf8);
            }
        });
    }
}

}  // namespace

void AppendInForm(std::string_view text, TextForm form, std::string& out) {
    AppendFormed(text, form, LineBreaks::kDropped, out);
}

std::string RenderedText(std::string_view text, Markup markup, TextForm form) {
    std::string lines;
    lines.reserve(text.size());
    // The form is made first because RenderGcide takes text that is already in it.
    AppendFormed(text, form, LineBreaks::kKept, lines);
    return markup == Markup::kGcide ? RenderGcide(lines, form) : lines;
}

}  // namespace websterd
