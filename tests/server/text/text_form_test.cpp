// Text in each form a protocol sends: the same outside text made 7-bit for the webster client
// and well-formed UTF-8 for DICT, and a database's entry rendered in either.
#include "server/text/text_form.h"

#include <gtest/gtest.h>

#include "server/text/gcide_markup.h"

namespace websterd {
namespace {

// AppendInForm adds to its output, so each call starts from an empty string and the result holds
// this text alone.
std::string InForm(std::string_view text, TextForm form) {
    std::string out;
    AppendInForm(text, form, out);
    return out;
}

TEST(TextFormTest, OutsideTextInEachForm) {
    struct Case {
        const char* name;
        std::string text;
        const char* ascii;
        const char* utf8;
    };
    // Bytes that are not well-formed UTF-8 are read as Windows-1252: the cut sequence E2 82
    // becomes an a with circumflex and a low quote, hence "aa," in ASCII. Byte 81 has no character
    // there, so ASCII drops it and UTF-8 gets U+FFFD. The row with a NUL gives its length, 8,
    // because a plain literal would end at the NUL.
    const Case cases[] = {
        {"plain text and the tab", "plain\ttext, 42!", "plain\ttext, 42!", "plain\ttext, 42!"},
        {"controls, NUL and DEL", std::string("a\0b\x01\x7F\r\nc", 8), "abc", "abc"},
        {"UTF-8", "na\xC3\xAFve C\xC3\xA6sar \xC4\x81", "naive Caesar a",
         "na\xC3\xAFve C\xC3\xA6sar \xC4\x81"},
        {"a C1 control in UTF-8", "a\xC2\x85z", "az", "az"},
        {"Latin-1 bytes", "na\xEFve", "naive", "na\xC3\xAFve"},
        {"Windows-1252 bytes", "\x93q\x94 \x80", "\"q\" EUR",
         "\xE2\x80\x9Cq\xE2\x80\x9D \xE2\x82\xAC"},
        {"a hole of Windows-1252", "a\x81z", "az", "a\xEF\xBF\xBDz"},
        {"a cut sequence", "a\xE2\x82", "aa,", "a\xC3\xA2\xE2\x80\x9A"},
        {"an overlong sequence", "\xC0\xAF", "A-", "\xC3\x80\xC2\xAF"},
        {"outside Latin", "\xE6\x97\xA5", "", "\xE6\x97\xA5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InForm(c.text, TextForm::kAscii), c.ascii) << c.name;
        EXPECT_EQ(InForm(c.text, TextForm::kUtf8), c.utf8) << c.name;
    }
}

TEST(TextFormTest, EntriesKeepTheirLineBreaksAndRenderTheirMarkup) {
    // Unlike outside text, an entry keeps its line feeds and loses only the carriage returns. Both
    // spellings of the accent, 'e and ['e], give the same letter.
    const std::string entry = "Caf'e \\Ca`f['e]\"\\\r\n   Julius C[ae]sar, na[\"i]ve.\n\n";
    EXPECT_EQ(RenderedText(entry, Markup::kGcide, TextForm::kAscii),
              "Cafe \\Ca`fe\"\\\n   Julius Caesar, naive.\n\n");
    EXPECT_EQ(RenderedText(entry, Markup::kGcide, TextForm::kUtf8),
              "Café \\Ca`fé\"\\\n   Julius Cæsar, naïve.\n\n");
    // Without markup, brackets and apostrophes are text.
    EXPECT_EQ(RenderedText(entry, Markup::kPlain, TextForm::kUtf8),
              "Caf'e \\Ca`f['e]\"\\\n   Julius C[ae]sar, na[\"i]ve.\n\n");
    // Plain markup turns off only the codes; the characters are still brought into the form asked
    // for.
    EXPECT_EQ(RenderedText("na\xC3\xAFve\n", Markup::kPlain, TextForm::kAscii), "naive\n");
}

}  // namespace
}  // namespace websterd
