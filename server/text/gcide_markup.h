// GCIDE's markup rendered into plain 7-bit text that reads well.
//
// GCIDE writes a letter with a mark, a ligature or a symbol as a short code in brackets:
// "[a^]" (a breve), "[=e]" (a macron), "["i]" (a diaeresis), "[ae]", "[thorn]", "[deg]" and
// about a hundred more. Each code becomes its base letter or the usual ASCII spelling, from a
// table with one row a code. Brackets that hold no known code ("[Obs.]", "[1913 Webster]",
// "[R.]") pass through as they stand, and so do the stress marks of a pronunciation. The index
// and the headword lines write an accent on its own as an apostrophe ("Caf'e"); inside a word,
// such an apostrophe before a vowel is left out too, while one that stands for missing letters
// ("e'er", "d'eau", "Adam's") stays. The result is never longer than the text for any row. This
// file does not decide which database carries the markup (dictionary.h), nor fold words for
// comparing them (headword_fold.h).
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace websterd {

enum class Markup { kPlain, kGcide };

struct GcideCode {
    std::string_view code;  // between the brackets
    std::string_view text;  // what it is written as
};

// Every code, sorted by code.
std::span<const GcideCode> GcideCodes();

// The row of code (given without its brackets), or null.
const GcideCode* FindGcideCode(std::string_view code);

// Appends text, 7-bit already (ascii_text.h), with the markup rendered.
void AppendGcideRendered(std::string_view text, std::string& out);
std::string RenderGcide(std::string_view text);

}  // namespace websterd
