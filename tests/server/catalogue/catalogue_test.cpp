// What websterd serves: the configuration file read, the admin's choices or the databases
// installed planned with their indexes, and the plan loaded with a database that cannot be read
// passed over.
#include "server/catalogue/catalogue.h"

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
using Named = std::vector<std::pair<std::string, std::string>>;

// Follows a database from settings to service in three stages. ReadConfigurationFile turns text
// into DatabaseChoices, PlanDatabases merges those choices with the command line's and the
// databases installed into a DatabasePlan, and Databases::Load opens what the plan lists. The
// fixture for the middle stage keeps a folder of tiny dictionaries, an order file and a
// configuration file on disk, and its Plan helper flattens the result to strings so that order and
// content are compared together. The loading test writes its plan by hand, so it does not lean on
// the planner.
TEST(CatalogueTest, ConfigurationFileLinesAndTheirErrors) {
    ScratchFolder scratch;
    const std::string path = (scratch.Path() / "websterd.conf").string();
    struct Case {
        const char* name;
        const char* text;
        Named databases;
        Named indexes;
        std::string error;  // after "PATH:"
    };
    // An index's value is kept as written at this stage, list or path alike: "gcide,local" and
    // "/srv/medical" both land in indexes unsplit. Blanks and tabs both separate words, and a #
    // ends the line wherever it stands.
    const Case cases[] = {
        {"settings, blanks and comments",
         "# local databases\n\n  database  local /srv/local # mine\n"
         "index dictionary gcide,local\nindex\tmedical /srv/medical\n",
         {{"local", "/srv/local"}},
         {{"dictionary", "gcide,local"}, {"medical", "/srv/medical"}},
         ""},
        {"a database without its path",
         "database local\n",
         {},
         {},
         "1: expected \"database NAME PATH\""},
        {"a word too many",
         "\ndatabase local /srv/local extra\n",
         {},
         {},
         "2: expected \"database NAME PATH\""},
        {"an empty name in a list",
         "index dictionary gcide,,wn\n",
         {},
         {},
         "1: expected \"index NAME DB[,DB...]\" or \"index NAME PATH\""},
        {"an unknown setting",
         "# fine\nport 765\n",
         {},
         {},
         "2: unknown setting \"port\" (expected database or index)"},
    };
    for (const Case& c : cases) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the file is read back. Truncating drops the text of the case before.
        std::ofstream(path, std::ios::trunc) << c.text;
        // Both start afresh for each case, because the lists are compared whole and a successful
        // read must leave the error empty.
        DatabaseChoices choices;
        std::string error;
        EXPECT_EQ(ReadConfigurationFile(path, true, choices, error), c.error.empty()) << c.name;
        EXPECT_EQ(error, c.error.empty() ? "" : path + ":" + c.error) << c.name;
        // What the choices hold after a failed read is left open, so callers should not count on
        // it.
        if (c.error.empty()) {
            EXPECT_EQ(choices.databases, c.databases) << c.name;
            EXPECT_EQ(choices.indexes, c.indexes) << c.name;
        }
    }
    // The default file need not exist; a file asked for must.
    const std::string missing = (scratch.Path() / "missing.conf").string();
    DatabaseChoices choices;
    std::string error;
    EXPECT_TRUE(ReadConfigurationFile(missing, false, choices, error)) << error;
    EXPECT_FALSE(ReadConfigurationFile(missing, true, choices, error));
    // With no line to point at, the message has the path and the system's reason but no number.
    EXPECT_EQ(error, "cannot read " + missing + ": No such file or directory");
}

class PlanTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sources_.databaseFolder = (scratch_.Path() / "dictd").string();
        std::filesystem::create_directory(sources_.databaseFolder);
        for (const char* name : {"gcide", "wn", "jargon", "fra-eng"}) {
            WriteTinyDictionary(sources_.databaseFolder, name, {{"word", "text"}},
                                DataFormat::kPlain);
        }
        sources_.orderFile = (scratch_.Path() / "dictd.order").string();
        // The order file names two databases and then the folder itself, whose trailing slash
        // brings in the rest by name. The order to expect is therefore gcide, wn, fra-eng, jargon,
        // although jargon was written before fra-eng.
        std::ofstream(sources_.orderFile) << "gcide wn " << sources_.databaseFolder << "/\n";
        // Only the path is set here; the file is written by Plan, or by the test that needs a
        // malformed one.
        sources_.configurationFile = (scratch_.Path() / "websterd.conf").string();
    }

    // Each database as "name=path" (a '!' after the name when it is required), and each index
    // as "name=db,db".
    struct Planned {
        std::vector<std::string> databases;
        std::vector<std::string> indexes;
        // Handed to PlanDatabases directly, so the notes are compared exactly as it words them.
        std::vector<std::string> notes;
    };
    Planned Plan(const DatabaseChoices& commandLine, const std::string& configuration = "") {
        // Rewritten at each call, so an empty configuration means an empty file and not a missing
        // one.
        std::ofstream(sources_.configurationFile, std::ios::trunc) << configuration;
        DatabasePlan plan;
        Planned planned;
        std::string error;
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function that
        // returns Planned cannot do.
        EXPECT_TRUE(PlanDatabases(commandLine, sources_, plan, planned.notes, error)) << error;
        for (const DatabasePlan::Database& database : plan.databases) {
            // The mark makes a required database visible in the compared string: medical at
            // /d/med=2 gives "medical!=/d/med=2", and an optional wn gives "wn=" and its path.
            planned.databases.push_back(database.name + (database.required ? "!=" : "=") +
                                        database.basePath);
        }
        for (const DatabasePlan::Index& index : plan.indexes) {
            std::string databases;
            for (const std::string& name : index.databases) {
                // The comma goes before each name but the first, when the string is still empty:
                // gcide and jargon become "gcide,jargon".
                databases += (databases.empty() ? "" : ",") + name;
            }
            planned.indexes.push_back(index.name + "=" + databases);
        }
        return planned;
    }

    // The expected string for a database found by the search. It has no '!', so comparing with it
    // also checks that the database is optional.
    std::string Installed(const char* name) const {
        return std::string(name) + "=" + sources_.databaseFolder + "/" + name;
    }

    ScratchFolder scratch_;
    CatalogueSources sources_;
};

// With nothing chosen, the order file alone decides what is served. A database may be served
// without being in an index: fra-eng is listed among the databases but belongs to neither default.
TEST_F(PlanTest, EveryInstalledDatabaseWithTheDefaultIndexes) {
    const Planned planned = Plan({});
    EXPECT_EQ(planned.databases,
              (std::vector<std::string>{Installed("gcide"), Installed("wn"), Installed("fra-eng"),
                                        Installed("jargon")}));
    EXPECT_EQ(planned.indexes,
              (std::vector<std::string>{"dictionary=gcide,jargon", "thesaurus=wn"}));
    EXPECT_EQ(planned.notes, std::vector<std::string>{});
}

TEST_F(PlanTest, AnIndexOfNamesReplacesItsDefaultAlone) {
    // The first braces hold databases and the second indexes. Lists of names leave the search for
    // installed databases on, hence four databases. The given dictionary list keeps its own order
    // and the default's place, the thesaurus keeps its default, and french follows them.
    const Planned planned = Plan({{}, {{"dictionary", "jargon,gcide"}, {"french", "fra-eng"}}});
    EXPECT_EQ(planned.databases.size(), 4u);
    EXPECT_EQ(planned.indexes, (std::vector<std::string>{"dictionary=jargon,gcide", "thesaurus=wn",
                                                         "french=fra-eng"}));
}

// Naming a database in either place turns the search off, so none of the four that SetUp installed
// appears, not even the installed gcide, whose name now stands for /srv/gcide.
TEST_F(PlanTest, NamedDatabasesAreServedInsteadOfTheInstalledOnes) {
    const Planned planned = Plan({{{"local", "/srv/local"}, {"gcide", "/srv/gcide"}}, {}},
                                 "database local /etc/local\nindex thesaurus local,moby\n");
    // The command line comes after the file: its "local" is the one kept, in the file's place.
    EXPECT_EQ(planned.databases,
              (std::vector<std::string>{"local=/srv/local", "gcide=/srv/gcide"}));
    // The dictionary default is worked out over the named databases, with gcide first although it
    // was planned second. The thesaurus list keeps moby although nothing serves it; planning only
    // adds a note, and does not fail.
    EXPECT_EQ(planned.indexes,
              (std::vector<std::string>{"dictionary=gcide,local", "thesaurus=local,moby"}));
    EXPECT_EQ(planned.notes,
              std::vector<std::string>{"index thesaurus: no database moby is served"});
}

// The form websterd has always had: each index a path of its own, required, and nothing else.
TEST_F(PlanTest, AnIndexByPathTurnsTheSearchAndTheDefaultsOff) {
    // The two values that are paths each become a required database named after its index, and an
    // '=' inside a path is kept. "medical,wn" is a list of names, so it can refer to the database
    // the medical index just made. The installed wn is not found, because the search is off.
    const Planned planned =
        Plan({{}, {{"dictionary", "/d/tiny"}, {"medical", "/d/med=2"}, {"both", "medical,wn"}}});
    EXPECT_EQ(planned.databases,
              (std::vector<std::string>{"dictionary!=/d/tiny", "medical!=/d/med=2"}));
    EXPECT_EQ(planned.indexes, (std::vector<std::string>{"dictionary=dictionary", "medical=medical",
                                                         "both=medical,wn"}));
    EXPECT_EQ(planned.notes, std::vector<std::string>{"index both: no database wn is served"});
}

TEST_F(PlanTest, AMalformedConfigurationFileIsAnError) {
    // Written by hand, since Plan would replace the file and expects success.
    std::ofstream(sources_.configurationFile) << "database\n";
    DatabasePlan plan;
    std::vector<std::string> notes;
    std::string error;
    EXPECT_FALSE(PlanDatabases({}, sources_, plan, notes, error));
    EXPECT_EQ(error, sources_.configurationFile + ":1: expected \"database NAME PATH\"");
}

TEST(CatalogueLoadTest, ADatabaseThatCannotBeReadIsPassedOver) {
    ScratchFolder scratch;
    const auto folder = scratch.Path();
    // The description is the text under the short entry with the repeated headword line dropped
    // and the blanks around it trimmed. The "00-gcide-short" entry is there to show that its "x"
    // is not taken for the description.
    const auto gcide = WriteTinyDictionary(
        folder, "gcide",
        {{"00-database-short", "00-database-short\n   The Collaborative Dictionary\n"},
         {"00-database-info", "00-database-info\n   Converted from C[ae]sar's own.\n"},
         {"00-gcide-short", "x"},
         {"word", "word\n  text\n"}},
        DataFormat::kPlain);
    // The same entry spelled without hyphens and without a repeated headword line: the text itself
    // is the description once its blanks are trimmed.
    const auto jargon = WriteTinyDictionary(
        folder, "jargon", {{"00databaseshort", "     Jargon File (4.4.7)  \n"}, {"hack", "h"}},
        DataFormat::kDictzip);
    // Here the entry's name and the headword line in its text are spelled differently, and the
    // line must still be dropped.
    const auto devil = WriteTinyDictionary(
        folder, "devil",
        {{"00databaseshort", "00-database-short\n     The Devil's Dictionary (1881-1906)\n"}},
        DataFormat::kPlain);
    // With no short entry at all, the description falls back on the database's name.
    const auto plain = WriteTinyDictionary(folder, "plain", {{"word", "without a description"}},
                                           DataFormat::kPlain);
    const auto broken =
        WriteTinyDictionary(folder, "broken", {{"word", "text"}}, DataFormat::kPlain);
    // Only the index is spoiled; the data file stays whole, so the failure to expect is about
    // headwords.
    std::ofstream(broken.string() + ".index", std::ios::trunc) << "no tabs at all\n";
    // None of these is marked required, which is why broken and gone cost a note each and not the
    // whole load.
    const DatabasePlan plan = {{{"gcide", gcide.string()},
                                {"broken", broken.string()},
                                {"gone", (folder / "gone").string()},
                                {"jargon", jargon.string()},
                                {"devil", devil.string()},
                                {"plain", plain.string()}},
                               {{"dictionary", {"broken", "gcide", "jargon"}}, {"lost", {"gone"}}}};
    std::string error;
    std::vector<std::string> notes;
    const auto databases = Databases::Load(plan, error, notes);
    ASSERT_NE(databases, nullptr) << error;
    EXPECT_EQ(notes,
              (std::vector<std::string>{"database broken passed over: " + broken.string() +
                                            ".index: no headword could be read",
                                        "database gone passed over: " + (folder / "gone").string() +
                                            ".index: No such file or directory"}));
    std::vector<std::pair<std::string, std::string>> served;
    for (const Databases::Database& database : databases->All()) {
        served.emplace_back(database.name, database.description);
    }
    // The survivors keep the plan's order, with the two that failed simply missing.
    EXPECT_EQ(served, (Named{{"gcide", "The Collaborative Dictionary"},
                             {"jargon", "Jargon File (4.4.7)"},
                             {"devil", "The Devil's Dictionary (1881-1906)"},
                             {"plain", "plain"}}));
    const Databases::Index* dictionary = databases->Find("Dictionary");
    ASSERT_NE(dictionary, nullptr);
    // Pointers are compared, not contents: an index refers to the very dictionaries the databases
    // hold, in its own order, with broken dropped from the list. Both lookups ignore case.
    EXPECT_EQ(dictionary->dictionaries, (std::vector<const Dictionary*>{
                                            databases->FindDatabase("GCIDE")->dictionary.get(),
                                            databases->FindDatabase("jargon")->dictionary.get()}));
    EXPECT_EQ(databases->Find("lost"), nullptr);  // none of its databases is there
    // The headword line is dropped but the indent stays, and the bracketed ligature is rendered
    // for the form asked for: one letter in UTF-8, "ae" in ASCII.
    EXPECT_EQ(DatabaseInfo(*databases->FindDatabase("gcide")->dictionary, TextForm::kUtf8),
              "   Converted from Cæsar's own.\n");
    EXPECT_EQ(DatabaseInfo(*databases->FindDatabase("gcide")->dictionary, TextForm::kAscii),
              "   Converted from Caesar's own.\n");
    EXPECT_EQ(DatabaseInfo(*databases->FindDatabase("plain")->dictionary, TextForm::kUtf8), "");

    // A database named for an index by its path must load.
    EXPECT_EQ(Databases::Load({{{"medical", (folder / "gone").string(), true}}, {}}, error, notes),
              nullptr);
    // The message speaks of an index and not of a database, since that is the name the admin gave
    // the path.
    EXPECT_EQ(error,
              "index medical: " + (folder / "gone").string() + ".index: No such file or directory");
}

}  // namespace
}  // namespace websterd
