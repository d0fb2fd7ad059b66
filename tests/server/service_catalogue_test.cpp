// The databases websterd finds for itself, over real sockets: those installed in its folder in
// the order file's order under the default indexes, one that cannot be read passed over, none
// at all served as none, one installed later and the configuration file as it is now taken at
// the next reload, and a malformed configuration file refused with its name and line.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/server/service_fixture.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/tiny_dictionary.h"

namespace websterd::test_support {
namespace {

using lexidor::test_support::DataFormat;
using lexidor::test_support::ScratchFolder;
using lexidor::test_support::WriteTinyDictionary;

// Runs a websterd process against a scratch folder of tiny databases and compares its replies and
// stderr with exact text. Tests install databases first and then call Start, which waits for the
// port that Ask and the test clients connect to. Anything installed or configured after Start
// needs a SIGHUP, and a wait for its log line, before replies can be expected to show it. SetUp
// creates the folder and a configuration file holding one comment line, but only the path of the
// order file, so most tests run without an order file.
class CatalogueServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = scratch_.Path() / "dictd";
        std::filesystem::create_directory(folder_);
        order_ = (scratch_.Path() / "dictd.order").string();
        configuration_ = (scratch_.Path() / "websterd.conf").string();
        std::ofstream(configuration_) << "# nothing named: every database installed\n";
    }

    // Only writes the files into the folder. A server already running is not told, so the reload
    // tests follow this with a SIGHUP.
    void Install(const std::string& name,
                 const std::vector<lexidor::test_support::TinyEntry>& entries) {
        WriteTinyDictionary(folder_, name, entries, DataFormat::kDictzip);
    }

    void Start() {
        server_ = std::make_unique<WebsterdProcess>(std::vector<std::string>{
            "--port", "0", "--threads", "2", "--dictd-folder=" + folder_.string(),
            "--dictd-order=" + order_, "--config=" + configuration_});
        port_ = server_->WaitUntilListening();
        ASSERT_NE(port_, 0) << server_->Stderr();
    }

    // Each call opens a new connection, so an index selected in one call does not carry over to
    // the next. The count must match the requests sent, one reply for each.
    std::string Ask(const std::string& requests, int replies) {
        TestClient client(port_);
        EXPECT_TRUE(client.Send(requests));
        return client.ReadReplies(replies);
    }

    // Declared ahead of server_, so it is destroyed after it: the process object goes first, while
    // the folder object still exists.
    ScratchFolder scratch_;
    std::filesystem::path folder_;
    std::string order_;
    std::string configuration_;
    std::unique_ptr<WebsterdProcess> server_;
    uint16_t port_ = 0;
};

TEST_F(CatalogueServiceTest, ServesTheInstalledDatabasesPassingOverOneThatCannotBeRead) {
    Install("gcide", {{"hack", "hack\n   To cut.\n"}});
    Install("jargon",
            {{"hack", "hack\n   A quick job.\n"}, {"hacker", "hacker\n   One who hacks.\n"}});
    Install("wn", {{"hack", "hack\n   n: a mediocre writer\n"}});
    Install("broken", {{"hack", "hack\n   Unread.\n"}});
    // Overwrites only the index, leaving the other files that Install wrote, so the database is
    // still found but yields no headword.
    std::ofstream(folder_ / "broken.index", std::ios::trunc) << "no tabs at all\n";
    // jargon ahead of gcide: the dictionary index still asks GCIDE first.
    std::ofstream(order_) << "jargon broken\n" << folder_.string() << "/\n";
    Start();
    // GCIDE answers hack; it has no hacker, so that one comes from jargon. After INDEX thesaurus
    // the same word comes from wn. The literals are split after \x80 because D, E and F are hex
    // digits, and the escape would swallow the start of DEFINITION.
    EXPECT_EQ(Ask("DEFINE hack\r\nDEFINE hacker\r\nINDEX thesaurus\r\nDEFINE hack\r\n", 4),
              "DEFINITION 0\r\nhack\r\n   To cut.\r\n\x80"
              "DEFINITION 0\r\nhacker\r\n   One who hacks.\r\n\x80"
              "\x80"
              "DEFINITION 0\r\nhack\r\n   n: a mediocre writer\r\n\x80");
    EXPECT_TRUE(server_->WaitForStderr(
        "websterd: database broken passed over: " + (folder_ / "broken").string() +
        ".index: no headword could be read\n"))
        << server_->Stderr();
}

TEST_F(CatalogueServiceTest, WithNoneInstalledServesNone) {
    Start();
    // With no databases there is no default index either, so DEFINE fails for want of a selection
    // and INDEX for an unknown name. Both errors are recoverable, and the second request is still
    // answered.
    EXPECT_EQ(Ask("DEFINE hack\r\nINDEX dictionary\r\n", 2),
              "ERROR RECOVERABLE no index selected\r\n\x80"
              "ERROR RECOVERABLE unknown index dictionary\r\n\x80");
    EXPECT_TRUE(server_->WaitForStderr("websterd: no databases found in " + folder_.string() +
                                       ": serving none\n"))
        << server_->Stderr();
}

TEST_F(CatalogueServiceTest, AReloadTakesADatabaseInstalledSince) {
    Install("gcide", {{"hack", "hack\n   To cut.\n"}});
    Start();
    // This connection stays open across the reload, to show that existing clients get the new
    // databases too.
    TestClient open(port_);
    ASSERT_TRUE(open.Send("DEFINE hacker\r\n"));
    ASSERT_EQ(open.ReadReplies(1), "SPELLING\r\n1 hack\r\n\x80");

    Install("jargon", {{"hacker", "hacker\n   One who hacks.\n"}});
    server_->Signal(SIGHUP);
    // The signal is handled at some later moment. Without this wait the next request could still
    // be answered from the old databases.
    ASSERT_TRUE(server_->WaitForStderr("websterd: reloaded the databases on SIGHUP\n"))
        << server_->Stderr();
    ASSERT_TRUE(open.Send("DEFINE hacker\r\n"));
    EXPECT_EQ(open.ReadReplies(1), "DEFINITION 0\r\nhacker\r\n   One who hacks.\r\n\x80");
}

// A reload reads the configuration file again: an index mapped anew there is served.
TEST_F(CatalogueServiceTest, AReloadReadsTheConfigurationFileAgain) {
    Install("gcide", {{"hack", "hack\n   To cut.\n"}});
    Install("jargon", {{"hack", "hack\n   A quick job.\n"}});
    Start();
    TestClient open(port_);
    ASSERT_TRUE(open.Send("DEFINE hack\r\n"));
    ASSERT_EQ(open.ReadReplies(1), "DEFINITION 0\r\nhack\r\n   To cut.\r\n\x80");

    // Appending keeps the comment line already there. The temporary stream closes the file at the
    // end of the statement, so the line is written out before the signal is sent.
    std::ofstream(configuration_, std::ios::app) << "index dictionary jargon,gcide\n";
    server_->Signal(SIGHUP);
    ASSERT_TRUE(server_->WaitForStderr("websterd: reloaded the databases on SIGHUP\n"))
        << server_->Stderr();
    ASSERT_TRUE(open.Send("DEFINE hack\r\n"));
    EXPECT_EQ(open.ReadReplies(1), "DEFINITION 0\r\nhack\r\n   A quick job.\r\n\x80");
}

TEST_F(CatalogueServiceTest, AMalformedConfigurationFileEndsTheStart) {
    std::ofstream(configuration_, std::ios::app) << "database gcide\n";
    WebsterdProcess server(
        {"--port", "0", "--dictd-folder=" + folder_.string(), "--config=" + configuration_});
    EXPECT_EQ(server.WaitForExit(), 1);
    EXPECT_EQ(server.Stderr(),
              "websterd: " + configuration_ + ":2: expected \"database NAME PATH\"\n");
}

}  // namespace
}  // namespace websterd::test_support
