// Headwords in each form a protocol sends: 7-bit for the webster client, UTF-8 for DICT, both
// rendered from GCIDE's markup where the database has it, and found alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/databases/dictionary.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/tiny_dictionary.h"

namespace websterd {
namespace {

using lexidor::test_support::DataFormat;
using lexidor::test_support::ScratchFolder;
using lexidor::test_support::WriteTinyDictionary;

// Writes each case's entries as a tiny dictionary in one scratch folder, loads it, looks the
// headword up by the spelling asked for, and compares the word given back in the default, 7-bit
// and UTF-8 forms. The lookup yields the index that all three Word calls take.
TEST(HeadwordFormsTest, EachHeadwordInBothForms) {
    ScratchFolder scratch;
    struct Case {
        const char* name;
        // A 00-gcide-short entry stands first in the cases whose markup is to be rendered.
        // C[ae]sar comes both with and without it: with it the word is Caesar or Cæsar, without it
        // the brackets stay and are part of what is asked.
        std::vector<lexidor::test_support::TinyEntry> entries;
        const char* asked;
        const char* ascii;
        const char* utf8;
    };
    const Case cases[] = {
        {"GCIDE's accent", {{"00-gcide-short", "x"}, {"Caf'e", "t"}}, "cafe", "Cafe", "Café"},
        {"GCIDE's letter code",
         {{"00-gcide-short", "x"}, {"C[ae]sar", "t"}},
         "caesar",
         "Caesar",
         "Cæsar"},
        {"GCIDE, plain ASCII",
         {{"00-gcide-short", "x"}, {"apple", "t"}},
         "apple",
         "apple",
         "apple"},
        {"UTF-8", {{"na\xC3\xAFve", "t"}}, "naive", "naive", "naïve"},
        {"Latin-1", {{"C\xE6sar", "t"}}, "caesar", "Caesar", "Cæsar"},
        {"without markup, brackets stay", {{"C[ae]sar", "t"}}, "c[ae]sar", "C[ae]sar", "C[ae]sar"},
    };
    for (const Case& c : cases) {
        const auto base = WriteTinyDictionary(scratch.Path(), "db", c.entries, DataFormat::kPlain);
        std::string error;
        const auto dictionary = Dictionary::Load(base.string(), error);
        // Ends the test on a failed load, since the lookup below would go through a null pointer.
        ASSERT_NE(dictionary, nullptr) << error;
        const std::optional<size_t> found = dictionary->Find(c.asked);
        ASSERT_TRUE(found) << c.name;
        EXPECT_EQ(dictionary->Word(*found), c.ascii) << c.name;
        EXPECT_EQ(dictionary->Word(*found, TextForm::kAscii), c.ascii) << c.name;
        EXPECT_EQ(dictionary->Word(*found, TextForm::kUtf8), c.utf8) << c.name;
    }
}

}  // namespace
}  // namespace websterd
