#include "server/text/text_form.h"

#include <cstdint>

#include "server/text/ascii_text.h"
#include "server/text/code_points.h"
#include "server/text/gcide_markup.h"

namespace websterd {
namespace {

bool IsControl(char32_t c) {
    return (c < 0x20 && c != '\t') || (c >= 0x7F && c < 0xA0);
}

void AppendUtf8Text(std::string_view text, std::string& out) {
    AppendCharacters(text, out, [](char32_t codePoint, std::string& utf8) {
        if (!IsControl(codePoint)) {
            AppendUtf8(codePoint, utf8);
        }
    });
}

}  // namespace

void AppendInForm(std::string_view text, TextForm form, std::string& out) {
    if (form == TextForm::kAscii) {
        AppendAscii(text, out);
    } else {
        AppendUtf8Text(text, out);
    }
}

std::string RenderedText(std::string_view text, Markup markup, TextForm form) {
    std::string lines;
    lines.reserve(text.size());
    // As AppendInForm, in one pass over the text, but for its line breaks.
    if (form == TextForm::kAscii) {
        AppendCharacters(text, lines, [](char32_t codePoint, std::string& out) {
            if (codePoint == '\n') {
                out.push_back('\n');
            } else {
                AppendAsciiSpelling(codePoint, out);
            }
        });
    } else {
        AppendCharacters(text, lines, [](char32_t codePoint, std::string& out) {
            if (codePoint == '\n' || !IsControl(codePoint)) {
                AppendUtf8(codePoint, out);
            }
        });
    }
    return markup == Markup::kGcide ? RenderGcide(lines, form) : lines;
}

}  // namespace websterd
