/*
 * Spells text in 7-bit ASCII and folds the case of ASCII letters. Text is split by
 * AppendCharacters, which copies printable runs whole and hands each other character to
 * AppendAsciiSpelling. That tries two tables indexed by code point, then a binary search of a
 * sorted one. The tables are constant and output is only appended, so no state is kept between
 * calls.
 */
#include "server/text/ascii_text.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "server/text/code_points.h"

namespace websterd {
namespace {

// U+00A0 to U+00FF.
constexpr std::array<std::string_view, 96> kLatin1 = {
    " ",   "!",   "c", "L", "",  "Y", "|",  "S", "\"", "(c)", "a", "<<", "-",   "",    "(R)", "-",
    "deg", "+/-", "2", "3", "'", "u", "P",  ".", ",",  "1",   "o", ">>", "1/4", "1/2", "3/4", "?",
    "A",   "A",   "A", "A", "A", "A", "AE", "C", "E",  "E",   "E", "E",  "I",   "I",   "I",   "I",
    "D",   "N",   "O", "O", "O", "O", "O",  "x", "O",  "U",   "U", "U",  "U",   "Y",   "Th",  "ss",
    "a",   "a",   "a", "a", "a", "a", "ae", "c", "e",  "e",   "e", "e",  "i",   "i",   "i",   "i",
    "d",   "n",   "o", "o", "o", "o", "o",  "/", "o",  "u",   "u", "u",  "u",   "y",   "th",  "y",
};

// U+0100 to U+017F: the base letter of each; '#' marks the four two-letter ligatures.
constexpr std::string_view kLatinExtendedA =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi##JjKkkLlLlLlLlLlNnNnNnnNnOoOoOo##"
    "RrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
// One letter per code point, so that c - 0x100 stays in range for each c below 0x180.
static_assert(kLatinExtendedA.size() == 0x80);

struct Spelling {
    char32_t codePoint;
    std::string_view ascii;
};

// Everything else that has an ASCII spelling, sorted by code point.
constexpr Spelling kOther[] = {
    {0x0132, "IJ"},  {0x0133, "ij"},   {0x0152, "OE"}, {0x0153, "oe"}, {0x0192, "f"},
    {0x02BC, "'"},   {0x02C6, "^"},    {0x02C8, "'"},  {0x02CC, ","},  {0x02D0, ":"},
    {0x02DC, "~"},   {0x2000, " "},    {0x2001, " "},  {0x2002, " "},  {0x2003, " "},
    {0x2004, " "},   {0x2005, " "},    {0x2006, " "},  {0x2007, " "},  {0x2008, " "},
    {0x2009, " "},   {0x200A, " "},    {0x2010, "-"},  {0x2011, "-"},  {0x2012, "-"},
    {0x2013, "-"},   {0x2014, "--"},   {0x2015, "--"}, {0x2018, "'"},  {0x2019, "'"},
    {0x201A, ","},   {0x201B, "'"},    {0x201C, "\""}, {0x201D, "\""}, {0x201E, "\""},
    {0x201F, "\""},  {0x2020, "+"},    {0x2021, "+"},  {0x2022, "*"},  {0x2026, "..."},
    {0x2028, " "},   {0x2029, " "},    {0x202F, " "},  {0x2030, "%"},  {0x2032, "'"},
    {0x2033, "\""},  {0x2039, "<"},    {0x203A, ">"},  {0x2044, "/"},  {0x205F, " "},
    {0x20AC, "EUR"}, {0x2122, "(TM)"}, {0x2212, "-"},  {0x3000, " "},
};

}  // namespace

void AppendAsciiSpelling(char32_t c, std::string& out) {
    if (c < 0x80) {
        // The tab ends a printable run in AppendCharacters, so it arrives here and must be let
        // through.
        if (c == '\t' || (c >= 0x20 && c < 0x7F)) {
            out.push_back(static_cast<char>(c));
        }
        return;
    }
    if (c >= 0xA0 && c <= 0xFF) {
        // An empty entry, as for U+00A4 or the soft hyphen U+00AD, appends nothing.
        out.append(kLatin1[c - 0xA0]);
        return;
    }
    // A '#' falls through to kOther, since one char cannot hold two letters: U+0152 is found there
    // as "OE".
    if (c >= 0x100 && c < 0x180 && kLatinExtendedA[c - 0x100] != '#') {
        out.push_back(kLatinExtendedA[c - 0x100]);
        return;
    }
    const auto* end = std::end(kOther);
    // Needs kOther in ascending order; a row out of place could be missed.
    const auto* found = std::lower_bound(
        std::begin(kOther), end, c,
        [](const Spelling& entry, char32_t wanted) { return entry.codePoint < wanted; });
    // The search stops at the first entry not below c, which may be another character: U+2016
    // lands on U+2018 and is dropped.
    if (found != end && found->codePoint == c) {
        out.append(found->ascii);
    }
    // Anything else (combining accents, other scripts, symbols) has no ASCII spelling.
}

void AppendAscii(std::string_view text, std::string& out) {
    AppendCharacters(text, out, AppendAsciiSpelling);
}

std::string ToAscii(std::string_view text) {
    std::string out;
    // Only a first estimate, as a spelling can outgrow its bytes: the two of U+00BC become "1/4".
    out.reserve(text.size());
    AppendAscii(text, out);
    return out;
}

std::string FoldCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // Picks the char overload, which leaves the bytes of UTF-8 sequences intact and the length
        // unchanged.
        c = FoldCase(c);
    }
    return out;
}

}  // namespace websterd
