// GCIDE's markup rendered into text that reads well, in either form a protocol sends
// (text_form.h): 7-bit for the webster client, UTF-8 for DICT.
//
// GCIDE writes a letter with a mark, a ligature or a symbol as a short code in brackets:
// "[a^]" (a breve), "[=e]" (a macron), "["i]" (a diaeresis), "[ae]", "[thorn]", "[deg]" and
// about a hundred more. Each code becomes, from a table with one row a code, its base letter or
// the usual ASCII spelling in 7-bit text, and the letter it stands for in UTF-8 ("[a^]" is "a"
// or "\u0103"). Brackets that hold no known code ("[Obs.]", "[1913 Webster]",
// "[R.]") pass through as they stand, and so do the stress marks of a pronunciation. The index
// and the headword lines write an accent on its own as an apostrophe ("Caf'e"); inside a word,
// such an apostrophe before a vowel is left out too (in UTF-8 it becomes the vowel's acute
// accent: "Caf\u00e9"), while one that stands for missing letters
// ("e'er", "d'eau", "Adam's") stays. The result is never longer than the text in either form. This
// file does not decide which database carries the markup (dictionary.h), nor fold words for
// comparing them (headword_fold.h).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "server/text/text_form.h"

namespace websterd {

enum class Markup { kPlain, kGcide };

struct GcideCode {
    std::string_view code;  // between the brackets
    std::string_view text;  // what it is written as in 7-bit text
    std::string_view utf8;  // and in UTF-8
};

// Every code, sorted by code.
std::span<const GcideCode> GcideCodes();

// The row of code (given without its brackets), or null.
const GcideCode* FindGcideCode(std::string_view code);

// Appends text, already in form (text_form.h), with the markup rendered in that form.
void AppendGcideRendered(std::string_view text, std::string& out, TextForm form = TextForm::kAscii);
std::string RenderGcide(std::string_view text, TextForm form = TextForm::kAscii);

}  // namespace websterd
