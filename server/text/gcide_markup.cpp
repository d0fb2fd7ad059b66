#include "server/text/gcide_markup.h"

#include <algorithm>
#include <iterator>

#include "server/text/either_byte.h"

namespace websterd {
namespace {

// Found over the whole of GCIDE, each code with the ASCII that reads as it does (the letter
// without its mark, a ligature's letters, a symbol's usual spelling, a Greek letter's name) and
// with the character it stands for in UTF-8. The marks of the 1913 pronunciation key that
// Unicode has no letter for are written with combining marks ("[=oo]", "[th]"), and the few
// whose meaning the text does not settle ("[ai]", "[asl]") as their base letter in both forms.
// Sorted byte by byte, for the binary search below.
constexpr GcideCode kCodes[] = {
    {"\"e", "e", "ë"},
    {"\"i", "i", "ï"},
    {"\"o", "o", "ö"},
    {"\"u", "u", "ü"},
    {"'E", "E", "É"},
    {"'a", "a", "á"},
    {"'e", "e", "é"},
    {"'i", "i", "í"},
    {"'o", "o", "ó"},
    {"'u", "u", "ú"},
    {"*a", "a", "å"},
    {"*u", "u", "ů"},
    {",c", "c", "ç"},
    {"-e", "e", "ē"},
    {"-i", "i", "ī"},
    {"-o", "o", "ō"},
    {"-u", "u", "ū"},
    {".a", "a", "ạ"},
    {".c", "c", "c̣"},
    {".h", "h", "ḥ"},
    {".m", "m", "ṃ"},
    {".n", "n", "ṇ"},
    {".r", "r", "ṛ"},
    {".t", "t", "ṭ"},
    {".u", "u", "ụ"},
    {".z", "z", "ẓ"},
    {"=O", "O", "Ō"},
    {"=a", "a", "ā"},
    {"=ae", "ae", "ǣ"},
    {"=e", "e", "ē"},
    {"=o", "o", "ō"},
    {"=oo", "oo", "o͞o"},
    {"=u", "u", "ū"},
    {"=y", "y", "ȳ"},
    {"AE", "Ae", "Æ"},
    {"Chi", "Chi", "Χ"},
    {"Delta", "Delta", "Δ"},
    {"Edh", "Dh", "Ð"},
    {"Gamma", "Gamma", "Γ"},
    {"Lambda", "Lambda", "Λ"},
    {"MU", "Mu", "Μ"},
    {"OE", "Oe", "Œ"},
    {"Omega", "Omega", "Ω"},
    {"Omicron", "Omicron", "Ο"},
    {"Pi", "Pi", "Π"},
    {"RHO", "Rho", "Ρ"},
    {"Sigma", "Sigma", "Σ"},
    {"Tau", "Tau", "Τ"},
    {"Theta", "Theta", "Θ"},
    {"Upsilon", "Upsilon", "Υ"},
    {"^a", "a", "â"},
    {"^e", "e", "ê"},
    {"^i", "i", "î"},
    {"^o", "o", "ô"},
    {"^u", "u", "û"},
    {"`a", "a", "à"},
    {"`e", "e", "è"},
    {"`i", "i", "ì"},
    {"`o", "o", "ò"},
    {"`u", "u", "ù"},
    {"a^", "a", "ă"},
    {"add", "a", "ȧ"},
    {"ae", "ae", "æ"},
    {"ai", "a", "a"},
    {"alpha", "alpha", "α"},
    {"als", "a", "a"},
    {"asl", "a", "a"},
    {"asper", "'", "ʽ"},
    {"asterism", "***", "⁂"},
    {"aum", "a", "ä"},
    {"bar", "|", "|"},
    {"beta", "beta", "β"},
    {"bprime", "\"", "″"},
    {"break", "", ""},
    {"breve", "u", "˘"},
    {"cacute", "c", "ć"},
    {"ccaron", "c", "č"},
    {"chi", "chi", "χ"},
    {"colret", " | ", " | "},
    {"crescent", "u", "˘"},
    {"cuberoot", "cube root ", "∛"},
    {"dag", "+", "†"},
    {"dagger", "+", "†"},
    {"deg", " deg.", "°"},
    {"delta", "delta", "δ"},
    {"digamma", "w", "ϝ"},
    {"div", "/", "÷"},
    {"divby", "/", "÷"},
    {"dot", ".", "."},
    {"downslur", "slur", "⁀"},
    {"dsdot", "d", "ḍ"},
    {"e^", "e", "ĕ"},
    {"epsilon", "epsilon", "ε"},
    {"eta", "eta", "η"},
    {"eth", "dh", "ð"},
    {"ffllig", "ffl", "ﬄ"},
    {"filig", "fi", "ﬁ"},
    {"flat", "b", "♭"},
    {"fllig", "fl", "ﬂ"},
    {"frac19", "1/9", "⅑"},
    {"frac37", "3/7", "3⁄7"},
    {"frac43", "4/3", "4⁄3"},
    {"frac67", "6/7", "6⁄7"},
    {"gamma", "gamma", "γ"},
    {"hand", "->", "☞"},
    {"i^", "i", "ĭ"},
    {"imac", "i", "ī"},
    {"iota", "iota", "ι"},
    {"kappa", "kappa", "κ"},
    {"lambda", "lambda", "λ"},
    {"lbrace2", "(", "("},
    {"ldqo", "\"", "“"},
    {"lsdot", "l", "ḷ"},
    {"mdot", "m", "ṁ"},
    {"middot", ".", "·"},
    {"min", " min.", "′"},
    {"mtil", "m", "m̃"},
    {"mu", "mu", "μ"},
    {"nabla", "nabla", "∇"},
    {"nbsp", " ", "\u00a0"},
    {"ncir", "n", "n̂"},
    {"ng", "ng", "ŋ"},
    {"nu", "nu", "ν"},
    {"o^", "o", "ŏ"},
    {"oe", "oe", "œ"},
    {"omicron", "omicron", "ο"},
    {"oo^", "oo", "o͝o"},
    {"ounceap", "oz.", "℥"},
    {"para", "P", "¶"},
    {"phi", "phi", "φ"},
    {"pi", "pi", "π"},
    {"pounds", "L", "£"},
    {"rarr", "->", "→"},
    {"rbrace2", ")", ")"},
    {"rdqo", "\"", "”"},
    {"rho", "rho", "ρ"},
    {"root", "root ", "√"},
    {"rsquo", "'", "’"},
    {"sb", " ", " "},
    {"schwa", "e", "ə"},
    {"sec", " sec.", "″"},
    {"sect", "sect.", "§"},
    {"sharp", "#", "♯"},
    {"sigma", "sigma", "σ"},
    {"sigmat", "sigma", "ς"},
    {"spasp", "'", "ʽ"},
    {"tau", "tau", "τ"},
    {"th", "th", "t͟h"},
    {"theta", "theta", "θ"},
    {"thorn", "th", "þ"},
    {"tsdo", "t", "ṭ"},
    {"u^", "u", "ŭ"},
    {"udd", "u", "ṳ"},
    {"umlaut", "\"", "¨"},
    {"upsilon", "upsilon", "υ"},
    {"upslur", "slur", "‿"},
    {"xi", "xi", "ξ"},
    {"y^", "y", "y̆"},
    {"yogh", "gh", "ȝ"},
    {"zdot", "z", "ż"},
    {"zeta", "zeta", "ζ"},
    {"~a", "a", "ã"},
    {"~e", "e", "ẽ"},
    {"~l", "l", "l̃"},
    {"~n", "n", "ñ"},
};
static_assert(std::ranges::is_sorted(kCodes, {}, &GcideCode::code));

// The longest code between its brackets ("cuberoot").
constexpr size_t kLongestCode = 8;
static_assert(std::ranges::all_of(kCodes, [](const GcideCode& row) {
    return row.code.size() <= kLongestCode && row.text.size() <= row.code.size() + 2 &&
           row.utf8.size() <= row.code.size() + 2;
}));

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsVowel(char c) {
    return std::string_view("aeiouAEIOU").find(c) != std::string_view::npos;
}

bool IsConsonant(char c) {
    return IsLetter(c) && !IsVowel(c);
}

// Whether the apostrophe at text[at] writes an accent on the vowel after it: after at least
// two letters of which the last is a consonant ("Caf'e", not "e'er", "d'eau" or "o'er"), or
// at the start of a word before a capital ("'Ecart'e", not "'em").
bool IsAccentApostrophe(std::string_view text, size_t at) {
    if (at + 1 >= text.size() || !IsVowel(text[at + 1])) {
        return false;
    }
    if (at >= 2 && IsConsonant(text[at - 1]) && IsLetter(text[at - 2])) {
        return true;
    }
    const bool startsWord = at == 0 || !IsLetter(text[at - 1]);
    return startsWord && text[at + 1] >= 'A' && text[at + 1] <= 'Z';
}

}  // namespace

std::span<const GcideCode> GcideCodes() {
    return kCodes;
}

const GcideCode* FindGcideCode(std::string_view code) {
    const auto* end = std::end(kCodes);
    const auto* found = std::lower_bound(
        std::begin(kCodes), end, code,
        [](const GcideCode& row, std::string_view wanted) { return row.code < wanted; });
    return found != end && found->code == code ? found : nullptr;
}

void AppendGcideRendered(std::string_view text, std::string& out, TextForm form) {
    EitherByte marks(text, '[', '\'');
    size_t at = 0;
    while (at < text.size()) {
        const size_t mark = marks.NextFrom(at);
        out.append(text, at, mark - at);
        if (mark == text.size()) {
            return;
        }
        at = mark + 1;
        if (text[mark] == '\'') {
            if (!IsAccentApostrophe(text, mark)) {
                out.push_back('\'');
            } else if (form == TextForm::kUtf8) {
                // The accent is written on its vowel: "Caf'e" is "Café".
                const GcideCode* accented = FindGcideCode(text.substr(mark, 2));
                if (accented != nullptr) {
                    out.append(accented->utf8);
                    at = mark + 2;
                }
            }
            continue;
        }
        const size_t close = text.find(']', at);
        const GcideCode* row = close != std::string_view::npos && close - at <= kLongestCode
                                   ? FindGcideCode(text.substr(at, close - at))
                                   : nullptr;
        if (row == nullptr) {
            out.push_back('[');
            continue;
        }
        out.append(form == TextForm::kUtf8 ? row->utf8 : row->text);
        at = close + 1;
    }
}

std::string RenderGcide(std::string_view text, TextForm form) {
    std::string out;
    out.reserve(text.size());
    AppendGcideRendered(text, out, form);
    return out;
}

}  // namespace websterd
