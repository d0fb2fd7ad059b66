// The folded form that headwords and requested words are compared in.
#include "server/text/headword_fold.h"

#include <gtest/gtest.h>

namespace websterd {
namespace {

// A bracketed letter code becomes its plain letters, so Na["i]f gives naif, while brackets that
// hold no known code, or never close, stay as text and only lose their case.
TEST(HeadwordFoldTest, FoldsCaseAndLeavesOutAccentApostrophes) {
    struct Case {
        const char* name;
        const char* word;
        const char* folded;
    };
    const Case cases[] = {
        {"plain", "apple", "apple"},
        {"case", "ApPlE Pie-9", "apple pie-9"},
        {"accent", "Caf'e", "cafe"},
        {"two accents", "D'ecollet'e", "decollete"},
        {"leading", "'Ecart'e", "ecarte"},
        {"elision", "Bois d'arc", "bois darc"},
        {"possessive", "Adam's apple", "adams apple"},
        {"wildcards kept", "Caf'?*", "caf?*"},
        {"letter codes", "Na[\"i]f [AE]on", "naif aeon"},
        {"not a code", "[Obs.] [zz^] [ae", "[obs.] [zz^] [ae"},
        {"only apostrophes", "''", ""},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Fold(c.word), c.folded) << c.name;
        // A folded word must come out of Fold unchanged, so code that folds a word already folded
        // still compares equal.
        EXPECT_EQ(Fold(Fold(c.word)), c.folded) << c.name << ": folding twice";
    }
}

TEST(HeadwordFoldTest, SpelledLengthCoversTheCharactersFoldedIntoAPrefix) {
    struct Case {
        const char* word;
        size_t foldedLength;
        size_t spelledLength;
    };
    // An apostrophe or code counts with the letter it yields: in Caf'e three folded characters end
    // before the apostrophe, four take in both it and the e, making 5. A length past the end, such
    // as 9, gives the whole word.
    const Case cases[] = {
        {"Apple", 0, 0}, {"Apple", 3, 3}, {"Caf'e", 3, 3},    {"Caf'e", 4, 5},    {"Caf'e", 9, 5},
        {"'Elan", 1, 2}, {"a''b", 2, 4},  {"Na[\"i]f", 3, 6}, {"Na[\"i]f", 2, 2}, {"", 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SpelledLengthOf(c.word, c.foldedLength), c.spelledLength)
            << c.word << " " << c.foldedLength;
    }
}

}  // namespace
}  // namespace websterd
