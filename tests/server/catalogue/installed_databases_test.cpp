// Finding the databases installed: every NAME.index beside its text, in the order file's order,
// each name once, and the databases that are not whole left out.
#include "server/catalogue/installed_databases.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"
#include "tests/support/tiny_dictionary.h"

namespace websterd {
namespace {

using lexidor::test_support::DataFormat;
using lexidor::test_support::ScratchFolder;
using lexidor::test_support::WriteTinyDictionary;

// Compares what FindInstalledDatabases returns for a folder of four whole databases and two
// halves, under different order files. SetUp builds the folder anew for each test. Found then
// writes the order file, runs the search and reduces the result to pairs of name and base path,
// checking on the way that nothing is marked required and nothing is noted. In builds the pairs to
// expect, so a case reads as a list of names with the folder each must come from.
class InstalledDatabasesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = (scratch_.Path() / "dictd").string();
        std::filesystem::create_directory(folder_);
        // Written out of alphabetical order, so that a result sorted by name cannot come from the
        // order of creation. These three are compressed and devil is plain, so both kinds of text
        // must count as a database.
        for (const char* name : {"wn", "jargon", "gcide"}) {
            WriteTinyDictionary(folder_, name, {{"word", "text"}}, DataFormat::kDictzip);
        }
        WriteTinyDictionary(folder_, "devil", {{"word", "text"}}, DataFormat::kPlain);
        // Not databases: an index without its text, a text without its index.
        std::ofstream(folder_ + "/orphan.index") << "word\tA\tB\n";
        std::ofstream(folder_ + "/lonely.dict") << "text";
    }

    // name -> base path of each found, in order.
    std::vector<std::pair<std::string, std::string>> Found(const std::string& order) {
        const std::string orderFile = (scratch_.Path() / "dictd.order").string();
        // Without this, the order file of an earlier case would still be there for a case that
        // wants none. Removing a file that does not exist is not an error.
        std::filesystem::remove(orderFile);
        if (!order.empty()) {
            std::ofstream(orderFile) << order;
        }
        std::vector<std::string> notes;
        std::vector<std::pair<std::string, std::string>> found;
        for (const DatabasePlan::Database& database :
             FindInstalledDatabases(folder_, orderFile, notes)) {
            EXPECT_FALSE(database.required) << database.name;
            found.emplace_back(database.name, database.basePath);
        }
        // Names the order file lists but the folder lacks, such as web1913, are skipped without a
        // word.
        EXPECT_EQ(notes, std::vector<std::string>{});
        return found;
    }

    std::pair<std::string, std::string> In(const std::string& folder, const char* name) const {
        return {name, folder + "/" + name};
    }

    ScratchFolder scratch_;
    std::string folder_;
};

TEST_F(InstalledDatabasesTest, InTheOrderOfTheOrderFile) {
    const std::string other = (scratch_.Path() / "local").string();
    std::filesystem::create_directory(other);
    WriteTinyDictionary(other, "mine", {{"word", "text"}}, DataFormat::kPlain);
    // A second gcide under a name the main folder also has, to show which of the two is kept.
    WriteTinyDictionary(other, "gcide", {{"word", "text"}}, DataFormat::kPlain);
    struct Case {
        const char* name;
        std::string order;
        std::vector<std::pair<std::string, std::string>> found;
    };
    // In the second case web1913, foldoc, vera and elements are not installed, and the wn in the
    // comment does not count, which leaves gcide, wn, jargon, devil; the folder at the end adds
    // nothing new. With the other folder first, its gcide is taken and the later one is dropped,
    // so each name appears once.
    const Case cases[] = {
        {"no order file: by name",
         "",
         {In(folder_, "devil"), In(folder_, "gcide"), In(folder_, "jargon"), In(folder_, "wn")}},
        {"Debian's own",
         "# comment naming wn\nweb1913 gcide wn foldoc jargon vera devil elements\n" + folder_ +
             "/\n",
         {In(folder_, "gcide"), In(folder_, "wn"), In(folder_, "jargon"), In(folder_, "devil")}},
        {"listed, then the rest of the folder by name",
         "wn\n\tjargon  " + folder_ + "/",
         {In(folder_, "wn"), In(folder_, "jargon"), In(folder_, "devil"), In(folder_, "gcide")}},
        {"only those listed",
         "jargon gcide # " + folder_ + "/",
         {In(folder_, "jargon"), In(folder_, "gcide")}},
        {"another folder; a name comes where it was first found",
         other + "/ " + folder_ + "/",
         {In(other, "gcide"), In(other, "mine"), In(folder_, "devil"), In(folder_, "jargon"),
          In(folder_, "wn")}},
        {"a database by its path", other + "/mine wn", {In(other, "mine"), In(folder_, "wn")}},
        {"nothing installed that it names", "orphan lonely web1913 /nowhere/", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Found(c.order), c.found) << c.name;
    }
}

TEST_F(InstalledDatabasesTest, NoneInAFolderThatIsEmptyOrMissing) {
    std::vector<std::string> notes;
    const std::string empty = (scratch_.Path() / "empty").string();
    std::filesystem::create_directory(empty);
    // The order file is missing in both rounds as well, so a system with no dictionaries set up
    // gives an empty list and not a failure.
    for (const std::string& folder : {empty, empty + "/missing"}) {
        EXPECT_TRUE(FindInstalledDatabases(folder, empty + "/no.order", notes).empty()) << folder;
    }
    EXPECT_EQ(notes, std::vector<std::string>{});
}

}  // namespace
}  // namespace websterd
