// Starting and stopping websterd: the errors it starts with, and a clean stop on a signal.

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/server/service_server.h"

namespace websterd::test_support {
namespace {

// Runs websterd as a child process and judges it by exit status, stdout and stderr: 1 for a start
// that fails on a database or port, 2 for a command line it refuses, 0 after help, version or a
// stop signal. Starts that should fail are local WebsterdProcess objects, waited for at once.
// Tests that need a serving process use StartServer, or fill server_ and port_ themselves, then
// talk to it through TestClient and wait for a log line or the exit before judging the log.
TEST_F(ServiceTest, MissingDatabaseIsNamedAndEndsTheStart) {
    const std::string missing = (directory_.Path() / "nothing").string();
    WebsterdProcess server({"--port", "0", "--index", "dictionary=" + dictionaryBase_, "--index",
                            "thesaurus=" + missing});
    EXPECT_EQ(server.WaitForExit(), 1);
    EXPECT_EQ(server.Stdout(), "");
    EXPECT_NE(server.Stderr().find(missing + ".index"), std::string::npos) << server.Stderr();
}

// Expects a start on port to fail with status 1 and nothing on stdout, the error naming address
// and port. The caller must keep the port's holder listening until this returns, or the second
// process could bind the port and go on serving instead of exiting.
void ExpectPortInUse(const std::string& port, const std::string& dictionaryBase) {
    WebsterdProcess server({"--port", port, "--index", "dictionary=" + dictionaryBase});
    EXPECT_EQ(server.WaitForExit(), 1);
    EXPECT_EQ(server.Stdout(), "");
    EXPECT_NE(
        server.Stderr().find("cannot listen on 127.0.0.1:" + port + ": Address already in use"),
        std::string::npos)
        << server.Stderr();
}

TEST_F(ServiceTest, PortInUseIsSaidAndEndsTheStart) {
    const int taken = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // sin_port is still 0 from the initialiser, so the kernel picks a free port; getsockname below
    // writes the chosen one back into address.
    ASSERT_EQ(::bind(taken, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(::listen(taken, 1), 0);
    ::getsockname(taken, reinterpret_cast<sockaddr*>(&address), &length);
    // The port is in network byte order, hence ntohs before it is printed as a decimal argument.
    ExpectPortInUse(std::to_string(ntohs(address.sin_port)), dictionaryBase_);
    ::close(taken);
}

// A second websterd must not join the first one's listeners and take half its connections.
TEST_F(ServiceTest, PortOfAnotherWebsterdIsInUse) {
    StartServer();
    ExpectPortInUse(std::to_string(port_), dictionaryBase_);
    // The first server must still answer after the second one's failed start.
    TestClient client(port_);
    ASSERT_TRUE(client.Send("DEFINE pear\r\n"));
    EXPECT_EQ(client.ReadReplies(1), ExpectedReplies({"DEFINE pear"}));
}

// A cut or damaged index still starts, but not in silence.
TEST_F(ServiceTest, IndexLinesPassedOverAtLoadingAreLogged) {
    std::ofstream(dictionaryBase_ + ".index", std::ios::app) << "a line without tabs\n";
    StartServer();
    EXPECT_TRUE(server_->WaitForStderr(
        "index dictionary: 1 index lines that cannot be read were passed over, the first at "
        "line 6"))
        << server_->Stderr();
}

// A command line that makes no sense ends with status 2 before anything is loaded or bound.
TEST_F(ServiceTest, BadArgumentsAreRefused) {
    struct Case {
        std::vector<std::string> arguments;
        const char* error;
    };
    // A lone -p is reported under its long name, --port. In the last case -p0 is accepted as port
    // 0, so the refusal falls on gcide. The first text stops short of the end of its line, which
    // is why the check below searches instead of comparing.
    const Case cases[] = {
        {{"--port", "seventy"}, "websterd: invalid value \"seventy\" for --port"},
        {{"-p", "0", "--colour"}, "websterd: unknown option --colour (see --help)\n"},
        {{"-p"}, "websterd: option --port needs a value (see --help)\n"},
        {{"-p0", "gcide"}, "websterd: unexpected argument gcide (see --help)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        WebsterdProcess server(c.arguments);
        EXPECT_EQ(server.WaitForExit(), 2);
        EXPECT_EQ(server.Stdout(), "");
        EXPECT_NE(server.Stderr().find(c.error), std::string::npos) << server.Stderr();
    }
}

TEST_F(ServiceTest, HelpAndVersionPrintAndEndWithSuccess) {
    for (const char* option : {"--help", "-h", "--version", "-V"}) {
        SCOPED_TRACE(option);
        // The value seventy is refused with status 2 in the test above; status 0 here shows that
        // the option before it ends the parsing.
        WebsterdProcess server({option, "--port", "seventy"});
        EXPECT_EQ(server.WaitForExit(), 0);
        // Of the four options only --help and -h contain an 'h', so the letter tells which output
        // to expect.
        const bool help = std::string_view(option).find('h') != std::string_view::npos;
        EXPECT_TRUE(server.Stdout().starts_with(help ? "Usage: websterd" : "websterd "))
            << server.Stdout();
        EXPECT_EQ(server.Stderr(), "");
    }
}

// The short and glued forms reach the service: one loop, on a port of the system's choice.
TEST_F(ServiceTest, ShortAndGluedOptionsServe) {
    server_ = std::make_unique<WebsterdProcess>(
        std::vector<std::string>{"-p0", "-t", "1", "-l127.0.0.1",
                                 "--index=dictionary=" + dictionaryBase_, "--idle-timeout=0.3"});
    port_ = server_->WaitUntilListening();
    ASSERT_NE(port_, 0) << server_->Stderr();
    TestClient client(port_);
    ASSERT_TRUE(client.Send("DEFINE pear\r\n"));
    EXPECT_EQ(client.ReadReplies(1), ExpectedReplies({"DEFINE pear"}));
    std::string rest;
    EXPECT_TRUE(client.ReadUntilClosed(rest));  // the short idle time-out closes it
    EXPECT_TRUE(server_->WaitForStderr("closed (idle time-out)")) << server_->Stderr();
}

// Neither connection has a request in progress (a line still coming is none), so the drain
// closes both at once and in order, and the process ends as soon as they have gone.
TEST_F(ServiceTest, StopSignalsCloseEveryConnectionAndEndWithSuccess) {
    // A signal ends the process, so each round starts its own server.
    for (const int stopSignal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(stopSignal);
        StartServer();
        TestClient idle(port_);
        TestClient busy(port_);
        ASSERT_TRUE(busy.Send("DEFINE apple\r\n"));
        ASSERT_EQ(busy.ReadReplies(1), ExpectedReplies({"DEFINE apple"}));
        // Without a line end this never becomes a request: idle is logged with 0 requests and busy
        // with 1.
        ASSERT_TRUE(idle.Send("DEFINE ap"));

        server_->Signal(stopSignal);
        for (TestClient* client : {&idle, &busy}) {
            std::string bytes;
            EXPECT_TRUE(client->ReadUntilClosed(bytes));
            EXPECT_EQ(bytes, "");
            // The process waits for the connections to go, and these objects live until the end of
            // the round, so they are closed here, before WaitForExit.
            client->Close();
        }
        EXPECT_EQ(server_->WaitForExit(), 0);
        const std::string log = server_->Stderr();
        EXPECT_NE(log.find(stopSignal == SIGTERM ? "stopping on SIGTERM" : "stopping on SIGINT"),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("(server stopping): 1 requests"), std::string::npos) << log;
        EXPECT_NE(log.find("(server stopping): 0 requests"), std::string::npos) << log;
        EXPECT_NE(log.find("stopped: 2 connections drained, 0 cut"), std::string::npos) << log;
    }
}

TEST_F(ServiceTest, EachConnectionLogsOneLine) {
    StartServer();
    {
        TestClient client(port_);
        ASSERT_TRUE(client.Send("DEFINE apple\r\nDEFINE pear\r\n"));
        ASSERT_EQ(CountMarks(client.ReadReplies(2)), 2u);
    }
    ASSERT_TRUE(server_->WaitForStderr("closed (client closed)"));
    const std::string log = server_->Stderr();
    const std::string expectedBytesOut =
        std::to_string(ExpectedReplies({"DEFINE apple", "DEFINE pear"}).size()) + " bytes out";
    EXPECT_NE(log.find("websterd: 127.0.0.1:"), std::string::npos) << log;
    // The 27 bytes are 14 for DEFINE apple and 13 for DEFINE pear, each counted with its space and
    // its CRLF.
    EXPECT_NE(log.find("closed (client closed): 2 requests, 27 bytes in, " + expectedBytesOut),
              std::string::npos)
        << log;
    // The server is still running, so the log has no stop lines yet; a single newline means that
    // neither the connection's opening nor its requests were logged.
    EXPECT_EQ(std::ranges::count(log, '\n'), 1) << log;
}

}  // namespace
}  // namespace websterd::test_support
