// The default webster indexes over the databases found: GCIDE and the other English
// dictionaries, WordNet and the other thesauri, never a translation dictionary.
#include "server/catalogue/webster_indexes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace websterd {
namespace {

using Names = std::vector<std::string>;

// Runs lists of found databases through DefaultWebsterIndexes and compares the names and members
// of the indexes it returns. Apart from gcide, which moves to the front, the databases keep the
// order they were found in.
TEST(WebsterIndexesTest, DictionaryIsGcideAndTheOtherEnglishOnesThesaurusWordNet) {
    struct Case {
        const char* name;
        Names found;
        Names dictionary;
        Names thesaurus;
    };
    // A translation is told by its shape, two codes of two or three letters around a hyphen:
    // eng-deu and en-de are left out, while eng-deux, with four letters, and x-y, with one, count
    // as ordinary dictionaries.
    const Case cases[] = {
        {"GCIDE leads wherever it was found",
         {"foldoc", "wn", "gcide", "jargon", "devil"},
         {"gcide", "foldoc", "jargon", "devil"},
         {"wn"}},
        {"translations are in neither",
         {"gcide", "eng-deu", "fra-eng", "en-de", "vera", "moby-thesaurus", "wn"},
         {"gcide", "vera"},
         {"wn", "moby-thesaurus"}},
        {"names that only look like translations",
         {"eng-deux", "jargon-file", "x-y"},
         {"eng-deux", "jargon-file", "x-y"},
         {}},
        {"without GCIDE", {"jargon", "wn"}, {"jargon"}, {"wn"}},
        {"nothing found", {}, {}, {}},
    };
    for (const Case& c : cases) {
        std::vector<DatabasePlan::Database> found;
        for (const std::string& name : c.found) {
            found.push_back({name, "/usr/share/dictd/" + name, false});
        }
        std::vector<std::pair<std::string, Names>> expected;
        // An index without databases is expected to be absent, not empty, so nothing found gives
        // no index at all.
        if (!c.dictionary.empty()) {
            expected.emplace_back("dictionary", c.dictionary);
        }
        if (!c.thesaurus.empty()) {
            expected.emplace_back("thesaurus", c.thesaurus);
        }
        std::vector<std::pair<std::string, Names>> indexes;
        for (const DatabasePlan::Index& index : DefaultWebsterIndexes(found)) {
            indexes.emplace_back(index.name, index.databases);
        }
        EXPECT_EQ(indexes, expected) << c.name;
    }
}

}  // namespace
}  // namespace websterd
