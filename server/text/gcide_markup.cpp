#include "server/text/gcide_markup.h"

#include <algorithm>
#include <iterator>

namespace websterd {
namespace {

// Found over the whole of GCIDE, each code with the ASCII that reads as it does: the letter
// without its mark, a ligature's letters, a symbol's usual spelling, a Greek letter's name.
// Sorted byte by byte, for the binary search below.
constexpr GcideCode kCodes[] = {
    {"\"e", "e"},
    {"\"i", "i"},
    {"\"o", "o"},
    {"\"u", "u"},
    {"'E", "E"},
    {"'a", "a"},
    {"'e", "e"},
    {"'i", "i"},
    {"'o", "o"},
    {"'u", "u"},
    {"*a", "a"},
    {"*u", "u"},
    {",c", "c"},
    {"-e", "e"},
    {"-i", "i"},
    {"-o", "o"},
    {"-u", "u"},
    {".a", "a"},
    {".c", "c"},
    {".h", "h"},
    {".m", "m"},
    {".n", "n"},
    {".r", "r"},
    {".t", "t"},
    {".u", "u"},
    {".z", "z"},
    {"=O", "O"},
    {"=a", "a"},
    {"=ae", "ae"},
    {"=e", "e"},
    {"=o", "o"},
    {"=oo", "oo"},
    {"=u", "u"},
    {"=y", "y"},
    {"AE", "Ae"},
    {"Chi", "Chi"},
    {"Delta", "Delta"},
    {"Edh", "Dh"},
    {"Gamma", "Gamma"},
    {"Lambda", "Lambda"},
    {"MU", "Mu"},
    {"OE", "Oe"},
    {"Omega", "Omega"},
    {"Omicron", "Omicron"},
    {"Pi", "Pi"},
    {"RHO", "Rho"},
    {"Sigma", "Sigma"},
    {"Tau", "Tau"},
    {"Theta", "Theta"},
    {"Upsilon", "Upsilon"},
    {"^a", "a"},
    {"^e", "e"},
    {"^i", "i"},
    {"^o", "o"},
    {"^u", "u"},
    {"`a", "a"},
    {"`e", "e"},
    {"`i", "i"},
    {"`o", "o"},
    {"`u", "u"},
    {"a^", "a"},
    {"add", "a"},
    {"ae", "ae"},
    {"ai", "a"},
    {"alpha", "alpha"},
    {"als", "a"},
    {"asl", "a"},
    {"asper", "'"},
    {"asterism", "***"},
    {"aum", "a"},
    {"bar", "|"},
    {"beta", "beta"},
    {"bprime", "\""},
    {"break", ""},
    {"breve", "u"},
    {"cacute", "c"},
    {"ccaron", "c"},
    {"chi", "chi"},
    {"colret", " | "},
    {"crescent", "u"},
    {"cuberoot", "cube root "},
    {"dag", "+"},
    {"dagger", "+"},
    {"deg", " deg."},
    {"delta", "delta"},
    {"digamma", "w"},
    {"div", "/"},
    {"divby", "/"},
    {"dot", "."},
    {"downslur", "slur"},
    {"dsdot", "d"},
    {"e^", "e"},
    {"epsilon", "epsilon"},
    {"eta", "eta"},
    {"eth", "dh"},
    {"ffllig", "ffl"},
    {"filig", "fi"},
    {"flat", "b"},
    {"fllig", "fl"},
    {"frac19", "1/9"},
    {"frac37", "3/7"},
    {"frac43", "4/3"},
    {"frac67", "6/7"},
    {"gamma", "gamma"},
    {"hand", "->"},
    {"i^", "i"},
    {"imac", "i"},
    {"iota", "iota"},
    {"kappa", "kappa"},
    {"lambda", "lambda"},
    {"lbrace2", "("},
    {"ldqo", "\""},
    {"lsdot", "l"},
    {"mdot", "m"},
    {"middot", "."},
    {"min", " min."},
    {"mtil", "m"},
    {"mu", "mu"},
    {"nabla", "nabla"},
    {"nbsp", " "},
    {"ncir", "n"},
    {"ng", "ng"},
    {"nu", "nu"},
    {"o^", "o"},
    {"oe", "oe"},
    {"omicron", "omicron"},
    {"oo^", "oo"},
    {"ounceap", "oz."},
    {"para", "P"},
    {"phi", "phi"},
    {"pi", "pi"},
    {"pounds", "L"},
    {"rarr", "->"},
    {"rbrace2", ")"},
    {"rdqo", "\""},
    {"rho", "rho"},
    {"root", "root "},
    {"rsquo", "'"},
    {"sb", " "},
    {"schwa", "e"},
    {"sec", " sec."},
    {"sect", "sect."},
    {"sharp", "#"},
    {"sigma", "sigma"},
    {"sigmat", "sigma"},
    {"spasp", "'"},
    {"tau", "tau"},
    {"th", "th"},
    {"theta", "theta"},
    {"thorn", "th"},
    {"tsdo", "t"},
    {"u^", "u"},
    {"udd", "u"},
    {"umlaut", "\""},
    {"upsilon", "upsilon"},
    {"upslur", "slur"},
    {"xi", "xi"},
    {"y^", "y"},
    {"yogh", "gh"},
    {"zdot", "z"},
    {"zeta", "zeta"},
    {"~a", "a"},
    {"~e", "e"},
    {"~l", "l"},
    {"~n", "n"},
};
static_assert(std::ranges::is_sorted(kCodes, {}, &GcideCode::code));

// The longest code between its brackets ("cuberoot").
constexpr size_t kLongestCode = 8;
static_assert(std::ranges::all_of(kCodes, [](const GcideCode& row) {
    return row.code.size() <= kLongestCode && row.text.size() <= row.code.size() + 2;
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

void AppendGcideRendered(std::string_view text, std::string& out) {
    size_t at = 0;
    while (at < text.size()) {
        size_t mark = at;
        while (mark < text.size() && text[mark] != '[' && text[mark] != '\'') {
            ++mark;
        }
        out.append(text, at, mark - at);
        if (mark == text.size()) {
            return;
        }
        at = mark + 1;
        if (text[mark] == '\'') {
            if (!IsAccentApostrophe(text, mark)) {
                out.push_back('\'');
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
        out.append(row->text);
        at = close + 1;
    }
}

std::string RenderGcide(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    AppendGcideRendered(text, out);
    return out;
}

}  // namespace websterd
