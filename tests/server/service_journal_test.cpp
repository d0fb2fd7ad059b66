// websterd's log under systemd: with stderr announced as the journal every line opens with its
// priority, so that journald files errors, warnings and information apart.

#include <signal.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/server/service_server.h"

namespace websterd::test_support {
namespace {

// Starts the real server with stderrAsJournal set and checks its stderr line by line. One test
// takes a server with a single slot through an eviction, a client's close and a SIGTERM, waiting
// for the line of one event before causing the next, which fixes the order of the four lines
// compared at the end. The other names a database that does not exist and compares the whole error
// output.
Launch ToTheJournal() {
    Launch launch;
    launch.stderrAsJournal = true;
    return launch;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST_F(ServiceTest, JournalLinesCarryTheirPriority) {
    server_ = std::make_unique<WebsterdProcess>(
        std::vector<std::string>{"--port", "0", "--max-connections", "1", "--index",
                                 "dictionary=" + dictionaryBase_},
        ToTheJournal());
    port_ = server_->WaitUntilListening();
    ASSERT_NE(port_, 0) << server_->Stderr();
    {
        TestClient served(port_);
        ASSERT_TRUE(served.Send("DEFINE pear\r\n"));
        ASSERT_EQ(CountMarks(served.ReadReplies(1)), 1u);
        TestClient newcomer(port_);  // over the limit of one: the idle one makes room
        // served has had its reply and is idle. Waiting for its line here, before newcomer closes,
        // makes that line lines[0].
        ASSERT_TRUE(server_->WaitForStderr("(closed to make room)"));
    }
    // Both clients end with the block above. This wait keeps the signal from overtaking newcomer's
    // close, so the stop finds 0 connections to drain.
    ASSERT_TRUE(server_->WaitForStderr("closed (client closed)"));
    server_->Signal(SIGTERM);
    ASSERT_EQ(server_->WaitForExit(), 0);

    const std::vector<std::string> lines = Lines(server_->Stderr());
    // An assertion, since the indexing below needs all four lines to exist.
    ASSERT_EQ(lines.size(), 4u) << server_->Stderr();
    EXPECT_TRUE(lines[0].starts_with("<4>websterd: 127.0.0.1:")) << lines[0];
    EXPECT_NE(lines[0].find(" closed (closed to make room): 1 requests"), std::string::npos)
        << lines[0];
    EXPECT_TRUE(lines[1].starts_with("<6>websterd: 127.0.0.1:")) << lines[1];
    EXPECT_EQ(lines[2], "<6>websterd: stopping on SIGTERM: draining the connections");
    EXPECT_EQ(lines[3], "<6>websterd: stopped: 0 connections drained, 0 cut");
}

TEST_F(ServiceTest, JournalSeesAFailedStartAsAnError) {
    const std::string missing = (directory_.Path() / "nothing").string();
    WebsterdProcess server({"--port", "0", "--index", "dictionary=" + missing}, ToTheJournal());
    EXPECT_EQ(server.WaitForExit(), 1);
    EXPECT_EQ(server.Stderr(),
              "<3>websterd: index dictionary: " + missing + ".index: No such file or directory\n");
}

}  // namespace
}  // namespace websterd::test_support
