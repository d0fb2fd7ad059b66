// websterd under abuse: each attack is made over real sockets, and then a well-behaved client
// must still be answered in time and a stop signal must still end the server.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/file_descriptor.h"
#include "server/webster/webster_session.h"
#include "tests/server/service_server.h"
#include "tests/support/tiny_dictionary.h"

namespace websterd::test_support {
namespace {

using Clients = std::vector<std::unique_ptr<TestClient>>;

// A well-behaved client is answered well within this even under attack; the attacks below
// held it for many seconds, or for good.
constexpr milliseconds kAnsweredInTime{3000};

std::string Repeated(const std::string& text, int count) {
    std::string copies;
    for (int i = 0; i < count; ++i) {
        copies += text;
    }
    return copies;
}

// Each attack connection is a descriptor of this process too.
void AllowDescriptors(rlim_t wanted) {
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_cur < wanted) {
        limit.rlim_cur = std::min(wanted, limit.rlim_max);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    }
    ASSERT_GE(limit.rlim_cur, wanted) << "the hard descriptor limit is too low for this test";
}

Clients Connect(uint16_t port, int count, const std::string& firstBytes) {
    Clients clients;
    for (int i = 0; i < count; ++i) {
        clients.push_back(std::make_unique<TestClient>(port));
        EXPECT_TRUE(clients.back()->Connected());
        if (!firstBytes.empty()) {
            clients.back()->Send(firstBytes);
        }
    }
    return clients;
}

class AbuseTest : public ServiceTest {
  protected:
    void ExpectServedInTime(uint16_t port) {
        TestClient client(port);
        ASSERT_TRUE(client.Send("DEFINE pear\r\n"));
        EXPECT_EQ(client.ReadReplies(1, kAnsweredInTime), ExpectedReplies({"DEFINE pear"}))
            << server_->Stderr().substr(0, 2000);
    }
    void ExpectStopOnSigterm() {
        server_->Signal(SIGTERM);
        EXPECT_EQ(server_->WaitForExit(), 0);
    }
};

TEST_F(AbuseTest, StderrThatNobodyReadsStopsNeitherAnswersNorTheStop) {
    StartServer({}, StderrReading::kNeverRead);
    // Some 1,500 log lines of about 100 bytes: far more than a pipe holds.
    for (int round = 0; round < 3; ++round) {
        Connect(port_, 500, "");
    }
    TestClient client(port_);
    ASSERT_TRUE(client.Send(Repeated("DEFINE pear\r\n", 1000)));
    EXPECT_EQ(client.ReadReplies(1000), Repeated(ExpectedReplies({"DEFINE pear"}), 1000));
    ExpectStopOnSigterm();
}

// 1,000 connections that never send a byte and 3,000 that send one and then nothing, all
// from one address and with the default limits: they cannot keep a newcomer out.
TEST_F(AbuseTest, SilentAndSlowConnectionsCannotHoardTheSlots) {
    AllowDescriptors(4500);
    StartServer();
    const Clients silent = Connect(port_, 1000, "");
    const Clients slow = Connect(port_, 3000, "D");
    ExpectServedInTime(port_);
    ExpectStopOnSigterm();
}

// A client that sent its request with its connect is served and kept, though the connections
// that came after it, accepted in the same breath, push the table past its limit: those that
// have asked nothing go before it.
TEST_F(AbuseTest, ARequestSentWithTheConnectIsAnsweredBeforeLaterConnectionsCanCrowdItOut) {
    StartServer({"--threads", "1", "--max-connections", "10"});
    const Clients before = Connect(port_, 10, "");
    // Held still, the server finds the newcomer and those after it all waiting at once.
    server_->Signal(SIGSTOP);
    TestClient newcomer(port_);
    ASSERT_TRUE(newcomer.Send("DEFINE pear\r\n"));
    const Clients after = Connect(port_, 20, "");
    server_->Signal(SIGCONT);
    EXPECT_EQ(newcomer.ReadReplies(1, kAnsweredInTime), ExpectedReplies({"DEFINE pear"}))
        << server_->Stderr().substr(0, 2000);
    ASSERT_TRUE(newcomer.Send("DEFINE apple\r\n"));
    EXPECT_EQ(newcomer.ReadReplies(1, kAnsweredInTime), ExpectedReplies({"DEFINE apple"}))
        << server_->Stderr().substr(0, 2000);
}

// A socket connected to 127.0.0.1:port from the loopback address source; -1 on failure.
base::FileDescriptor ConnectFrom(const char* source, uint16_t port) {
    base::FileDescriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &address.sin_addr);
    if (::bind(socket.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        return base::FileDescriptor();
    }
    address.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    if (::connect(socket.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        return base::FileDescriptor();
    }
    return socket;
}

// Each peer address has slots of its own: another's flood does not take them.
TEST_F(AbuseTest, OnePeersFloodLeavesTheOthersAlone) {
    StartServer({"--max-connections-per-peer", "5"});
    TestClient other(port_);
    ASSERT_TRUE(other.Send("DEFINE apple\r\n"));
    ASSERT_EQ(other.ReadReplies(1), ExpectedReplies({"DEFINE apple"}));
    std::vector<base::FileDescriptor> flood;
    for (int i = 0; i < 50; ++i) {
        flood.push_back(ConnectFrom("127.0.0.2", port_));
        ASSERT_TRUE(flood.back().Valid());
    }
    EXPECT_TRUE(server_->WaitForStderr("(closed to make room)")) << server_->Stderr();
    ASSERT_TRUE(other.Send("DEFINE pear\r\n"));
    EXPECT_EQ(other.ReadReplies(1, kAnsweredInTime), ExpectedReplies({"DEFINE pear"}));
    // Only the flood's own connections were closed.
    EXPECT_EQ(server_->Stderr().find("127.0.0.1:"), std::string::npos) << server_->Stderr();
}

// While slots are plenty, a connection that has asked nothing yet (a client may connect before
// it has a word to ask) or that stopped midway through a request is closed at the idle time-out
// and not before; when slots run short, such connections are the first to go (above).
TEST_F(AbuseTest, AQuietConnectionLivesUntilTheIdleTimeOut) {
    StartServer({"--idle-timeout", "0.5", "--first-request-timeout", "0.1"});
    EXPECT_TRUE(server_->WaitForStderr("--first-request-timeout is retired and has no effect"));
    TestClient quiet(port_);
    TestClient midway(port_);
    ASSERT_TRUE(midway.Send("DEFINE ap"));
    for (TestClient* client : {&quiet, &midway}) {
        std::string bytes;
        EXPECT_TRUE(client->ReadUntilClosed(bytes));
        EXPECT_EQ(bytes, "");
    }
    EXPECT_TRUE(server_->WaitForStderr("(idle time-out): 0 requests, 0 bytes in"));
    EXPECT_TRUE(server_->WaitForStderr("(idle time-out): 0 requests, 9 bytes in"));
}

// The least time, per request, that answering request count times takes the session, over a
// few tries: the least is the one least disturbed by whatever else the machine does.
std::chrono::duration<double, std::micro> LeastTimePerRequest(WebsterSession& session,
                                                              const std::string& request,
                                                              int count) {
    std::chrono::duration<double, std::micro> least = std::chrono::hours(1);
    std::string reply;
    for (int attempt = 0; attempt < 5; ++attempt) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < count; ++i) {
            reply.clear();
            session.HandleLine(request, reply);
        }
        least = std::min<std::chrono::duration<double, std::micro>>(
            least, (std::chrono::steady_clock::now() - start) / count);
    }
    return least;
}

// Connections that pipeline costly pattern searches get one request of a loop's time per turn,
// like everyone else: a well-behaved client is answered between their requests, and the stop
// is seen between any two of them. Answered a whole received pipeline a turn, the attack held
// the client for some half a second.
TEST_F(AbuseTest, PipelinedCostlySearchesLeaveOthersTheirTurn) {
    std::vector<lexidor::test_support::TinyEntry> entries = {{"pear", "pear\n   A fruit.\n"}};
    for (int i = 0; i < 100'000; ++i) {
        entries.push_back({"word" + std::to_string(i), "a word\n"});
    }
    dictionaryBase_ =
        lexidor::test_support::WriteTinyDictionary(directory_.Path(), "large", entries,
                                                   lexidor::test_support::DataFormat::kPlain)
            .string();
    std::string error;
    databases_ = Databases::Load({{"dictionary", dictionaryBase_}}, error, 0);
    ASSERT_TRUE(databases_) << error;
    // A tiny request whose search walks the headwords for its bound, and whose reply is short
    // enough that the attackers, who never read, keep being answered.
    const std::string costly = "DEFINE w?r?9*";
    {
        // The premise, measured rather than assumed: a turn of the attack's requests costs the
        // others far more than a turn of found words would.
        WebsterSession session(*databases_);
        const auto attack = LeastTimePerRequest(session, costly, 50);
        const auto found = LeastTimePerRequest(session, "DEFINE pear", 500);
        EXPECT_GT(attack, 10 * found)
            << attack.count() << " us against " << found.count() << " us for a found word";
    }
    // One loop for all, and every search made afresh rather than taken from the reply cache.
    StartServer({"--threads", "1", "--reply-cache", "0"});
    Clients attackers = Connect(port_, 15, "");
    const std::string requests = Repeated(costly + "\r\n", 20'000);
    for (const auto& attacker : attackers) {
        // Far more than the server reads at once.
        ::fcntl(attacker->Socket(), F_SETFL, O_NONBLOCK);
        [[maybe_unused]] const ssize_t sent =
            ::send(attacker->Socket(), requests.data(), requests.size(), MSG_NOSIGNAL);
    }
    // Once the last attacker has had an answer, the searches are under way.
    ::fcntl(attackers.back()->Socket(), F_SETFL, 0);
    ASSERT_GE(CountMarks(attackers.back()->ReadReplies(1)), 1u);
    // A turn of one search for each is well under a millisecond; a turn of what each had sent
    // took hundreds.
    TestClient client(port_);
    ASSERT_TRUE(client.Send("DEFINE pear\r\n"));
    EXPECT_EQ(client.ReadReplies(1, milliseconds(100)), ExpectedReplies({"DEFINE pear"}));
    ExpectStopOnSigterm();
}

}  // namespace
}  // namespace websterd::test_support
