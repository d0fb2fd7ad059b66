// GCIDE's letter codes rendered for reading: the table over every code that GCIDE holds, and
// lines of real entries before and after.
#include "server/text/gcide_markup.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace websterd {
namespace {

// A line of GCIDE for each code, which the tests keep; and the installed GCIDE when there is
// one, so that a code the sample lacks is still found.
std::vector<std::pair<std::string, std::string>> GcideTexts() {
    std::ifstream sample(GCIDE_SAMPLE, std::ios::binary);
    EXPECT_TRUE(sample.good()) << GCIDE_SAMPLE;
    std::vector<std::pair<std::string, std::string>> texts = {
        {GCIDE_SAMPLE, {std::istreambuf_iterator<char>(sample), {}}}};
    const std::string installed = "/usr/share/dictd/gcide.dict.dz";
    if (gzFile file = gzopen(installed.c_str(), "rb")) {  // dictzip is gzip: read through whole
        std::string text;
        char buffer[1 << 16];
        for (int got; (got = gzread(file, buffer, sizeof buffer)) > 0;) {
            text.append(buffer, static_cast<size_t>(got));
        }
        gzclose(file);
        texts.emplace_back(installed, std::move(text));
    }
    return texts;
}

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsLetterOrDigit(char c) {
    return IsLetter(c) || (c >= '0' && c <= '9');
}

// A letter with a mark: one or two letters with one of GCIDE's marks before them ("'e",
// "=oo", ",c") or a circumflex after them ("a^", "oo^").
bool IsMarkedLetter(std::string_view token) {
    const std::string_view marks = "'\"`=^~.,*-";
    std::string_view letters = token;
    if (!letters.empty() && marks.find(letters.front()) != std::string_view::npos) {
        letters.remove_prefix(1);
    } else if (!letters.empty() && letters.back() == '^') {
        letters.remove_suffix(1);
    } else {
        return false;
    }
    return !letters.empty() && letters.size() <= 2 && IsLetter(letters[0]) &&
           IsLetter(letters.back());
}

// Plain words that GCIDE's editors put in brackets inside a word or beside a number (an added
// letter, a source's tag, a sense number): text, not codes.
const std::set<std::string_view> kBracketedText = {
    "Brit", "C5H8",      "Crev",  "MW10",   "Stedman", "Trademark", "WE1",  "archaic",
    "d",    "ecer",      "ect",   "female", "generic", "hang",      "male", "men",
    "n3",   "predicate", "rench", "s",      "self",    "t",         "wn1",
};

// A named code stands against a letter, a digit or another code ("b[imac]ta", "46[deg]",
// "[sect][sect]"), where an editor's note in brackets stands apart.
bool IsNamedCodeAt(std::string_view text, size_t open, size_t close) {
    const std::string_view token = text.substr(open + 1, close - open - 1);
    if (!IsLetter(token[0]) || kBracketedText.contains(token)) {
        return false;
    }
    for (const char c : token) {
        if (!IsLetterOrDigit(c)) {
            return false;
        }
    }
    const bool joinedBefore =
        open > 0 && (IsLetterOrDigit(text[open - 1]) || text[open - 1] == ']');
    const bool joinedAfter =
        close + 1 < text.size() && (IsLetter(text[close + 1]) || text[close + 1] == '[');
    return joinedBefore || joinedAfter;
}

// Counts the codes in text, and what every pair of brackets holds.
void CountBracketed(std::string_view text, std::map<std::string, size_t>& codes,
                    std::map<std::string, size_t>& bracketed) {
    for (size_t open = text.find('['); open != std::string_view::npos;
         open = text.find('[', open + 1)) {
        const size_t close = text.find_first_of("[] \n", open + 1);
        if (close == std::string_view::npos || text[close] != ']' || close == open + 1 ||
            close - open > 13) {
            continue;
        }
        const std::string token(text.substr(open + 1, close - open - 1));
        ++bracketed[token];
        if (IsMarkedLetter(token) || IsNamedCodeAt(text, open, close)) {
            ++codes[token];
        }
    }
}

TEST(GcideMarkupTest, EveryCodeInGcideHasARowAndEveryRowIsInGcide) {
    for (const auto& [source, text] : GcideTexts()) {
        ASSERT_FALSE(text.empty()) << source;
        std::map<std::string, size_t> codes;  // found, with how often
        std::map<std::string, size_t> bracketed;
        CountBracketed(text, codes, bracketed);
        for (const auto& [code, count] : codes) {
            EXPECT_NE(FindGcideCode(code), nullptr)
                << source << ": [" << code << "] seen " << count << " times";
        }
        size_t uses = 0;
        for (const GcideCode& row : GcideCodes()) {
            EXPECT_TRUE(bracketed.contains(std::string(row.code)))
                << source << ": [" << row.code << "]";
            uses += bracketed[std::string(row.code)];
        }
        std::cout << source << ": " << GcideCodes().size() << " codes, used " << uses << " times; "
                  << codes.size() << " found beside a letter or with a mark\n";
    }
}

TEST(GcideMarkupTest, LinesOfRealEntriesReadInPlainText) {
    struct Case {
        const char* name;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"apple, head line", "Apple \\Ap\"ple\\ ([a^]p\"p'l), n. [OE. appel, eppel, AS. [ae]ppel,",
         "Apple \\Ap\"ple\\ (ap\"p'l), n. [OE. appel, eppel, AS. aeppel,"},
        {"apple, etymology", "   apfel, Icel. epli, Sw. [aum]ple, Dan. [ae]ble, Gael. ubhall,",
         "   apfel, Icel. epli, Sw. aple, Dan. aeble, Gael. ubhall,"},
        {"apple, Lithuanian", "   W. afal, Arm. aval, Lith. ob[*u]lys, Russ. iabloko; of",
         "   W. afal, Arm. aval, Lith. obulys, Russ. iabloko; of"},
        {"naive, head line", "naive \\na*ive\"\\, naive \\na*[\"i]ve\"\\(n[aum]*[=e]v\"), a. [F.",
         "naive \\na*ive\"\\, naive \\na*ive\"\\(na*ev\"), a. [F."},
        {"naive, French", "   na[\"i]f, fem. na[\"i]ve, fr. L. nativus innate, natural,",
         "   naif, fem. naive, fr. L. nativus innate, natural,"},
        {"naivete", "Naivet'e \\Na`[\"i]ve`t['e]\"\\, n. [F. See {Na[\"i]ve}, and cf.",
         "Naivete \\Na`ive`te\"\\, n. [F. See {Naive}, and cf."},
        {"cafe", "Caf'e \\Ca`f['e]\"\\ (k[a^]*f[=a]\" or F. k[.a]`f[asl]\"), n. [F. See",
         "Cafe \\Ca`fe\"\\ (ka*fa\" or F. ka`fa\"), n. [F. See"},
        {"aeon", "aeon \\aeon\\, AEon \\[AE]\"on\\, n.", "aeon \\aeon\\, AEon \\Ae\"on\\, n."},
        {"eon", "Eon \\E\"on\\, aeon \\[ae]\"on\\, n. [L. aeon, fr. Gr. a'iwn space or",
         "Eon \\E\"on\\, aeon \\ae\"on\\, n. [L. aeon, fr. Gr. a'iwn space or"},
        {"thorn, eth and yogh", "[OE. [thorn]ing, [eth]e, bi[yogh]t]", "[OE. thing, dhe, bight]"},
        {"degrees and minutes", "tropic to tropic 46[deg] 56[min], or 23[deg] 28[min]",
         "tropic to tropic 46 deg. 56 min., or 23 deg. 28 min."},
        {"a code inside brackets", "the index mark [[hand]], used", "the index mark [->], used"},
        // Brackets that hold no code stay as they are.
        {"editors' notes", "[Obs.] [R.] [PJC] [1913 Webster] [Colloq.] [a] [?] []",
         "[Obs.] [R.] [PJC] [1913 Webster] [Colloq.] [a] [?] []"},
        {"an unknown code", "x[zz^]y [ae", "x[zz^]y [ae"},
        {"a bracket left open", "[ae]]] [[ae", "ae]] [[ae"},
        // An apostrophe stays unless it writes an accent.
        {"left-out letters", "e'er, o'er, ne'er, d'eau, Adam's, 'em, p'l, can't",
         "e'er, o'er, ne'er, d'eau, Adam's, 'em, p'l, can't"},
        {"accents", "'Ecart'e, Abb'e, Alectryom'achy", "Ecarte, Abbe, Alectryomachy"},
        {"quoted", "'apple'", "'apple'"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RenderGcide(c.before), c.after) << c.name;
    }
}

// The same codes for DICT: each the letter it stands for, the rest of the line as in 7-bit.
TEST(GcideMarkupTest, LinesOfRealEntriesReadInUtf8) {
    struct Case {
        const char* name;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"naive, French", "   na[\"i]f, fem. na[\"i]ve, fr. L. nativus",
         "   naïf, fem. naïve, fr. L. nativus"},
        {"Caesar", "   --Shak., Julius C[ae]sar, iii. 2.]", "   --Shak., Julius Cæsar, iii. 2.]"},
        {"marks of a pronunciation", "(k[a^]*f[=a]\" or F. k[.a]`f[asl]\")",
         "(kă*fā\" or F. kạ`fa\")"},
        {"macron, breve, diaeresis", "[=e] [a^] [\"i] [=oo]", "ē ă ï o͞o"},
        {"thorn, eth and yogh", "[OE. [thorn]ing, [eth]e, bi[yogh]t]", "[OE. þing, ðe, biȝt]"},
        {"degrees and minutes", "46[deg] 56[min]", "46° 56′"},
        {"a code inside brackets", "the index mark [[hand]], used", "the index mark [☞], used"},
        // An accent written as an apostrophe lands on its vowel.
        {"accents", "Caf'e, 'Ecart'e, Abb'e", "Café, Écarté, Abbé"},
        {"left-out letters", "e'er, o'er, d'eau, Adam's, 'em, p'l",
         "e'er, o'er, d'eau, Adam's, 'em, p'l"},
        {"editors' notes", "[Obs.] [1913 Webster] [a] []", "[Obs.] [1913 Webster] [a] []"},
        {"UTF-8 already there", "na\u00efve [ae]", "na\u00efve æ"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RenderGcide(c.before, TextForm::kUtf8), c.after) << c.name;
    }
}

TEST(GcideMarkupTest, RowsAreFoundByTheirCode) {
    for (const GcideCode& row : GcideCodes()) {
        const GcideCode* found = FindGcideCode(row.code);
        ASSERT_NE(found, nullptr) << row.code;
        EXPECT_EQ(found->text, row.text);
        EXPECT_EQ(RenderGcide("[" + std::string(row.code) + "]"), row.text) << row.code;
        EXPECT_EQ(RenderGcide("[" + std::string(row.code) + "]", TextForm::kUtf8), row.utf8)
            << row.code;
    }
    for (const char* notACode : {"", "Obs.", "a", "ae ", "AE^", "cuberoot2"}) {
        EXPECT_EQ(FindGcideCode(notACode), nullptr) << notACode;
    }
}

}  // namespace
}  // namespace websterd
