// websterd as a gateway, started as a child process: databases answered by a real local dictd
// (Debian's, serving dict-wn on a free loopback port with a configuration of the test's own)
// and by scripted stand-ins. The replies on both sides are held byte for byte against dictd's
// own and against websterd serving the same files itself; a slow upstream holds no other
// connection up; a dead one is said plainly; a restart of the upstream is recovered from.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/server/metrics_page.h"
#include "tests/server/service_fixture.h"
#include "tests/server/upstream/dict_conversation.h"
#include "tests/server/upstream/stand_in_upstream.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/stand_in_server.h"
#include "tests/support/tiny_dictionary.h"

namespace websterd::test_support {
namespace {

constexpr const char* kDictd = "/usr/sbin/dictd";
constexpr const char* kWordNet = "/usr/share/dictd/wn";
constexpr const char* kGcide = "/usr/share/dictd/gcide";

bool GcidePresent() {
    return std::filesystem::exists(std::string(kGcide) + ".index");
}

uint16_t FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// Debian's dictd serving WordNet on a loopback port of its own, tuned as the benchmarks tune it.
class LocalDictd {
  public:
    ~LocalDictd() {
        if (process_) {
            Stop();
        }
    }

    LocalDictd() : port_(FreePort()) {
        std::ofstream(folder_.Path("dictd.conf"))
            << "global {\n    listen_to 127.0.0.1\n    port " << port_
            << "\n    limit_queries 0\n    pid_file " << folder_.Path("dictd.pid")
            << "\n}\naccess { allow * }\ndatabase wn {\n    data \"" << kWordNet
            << ".dict.dz\"\n    index \"" << kWordNet << ".index\"\n}\n";
        if (GcidePresent()) {
            std::ofstream(folder_.Path("dictd.conf"), std::ios::app)
                << "database gcide {\n    data \"" << kGcide << ".dict.dz\"\n    index \"" << kGcide
                << ".index\"\n}\n";
        }
        Start();
    }

    uint16_t Port() const { return port_; }

    bool Start() {
        Launch launch;
        launch.program = kDictd;
        process_ = std::make_unique<WebsterdProcess>(
            std::vector<std::string>{"-c", folder_.Path("dictd.conf"), "-d", "nodetach", "--depth",
                                     "1024", "--limit", "1100"},
            launch);
        return WaitForDictServer(port_);
    }

    // As a crash would: dictd serves each connection in a child of its own, and those go too
    // (they hold the log's pipe, whose end the fixture waits for).
    void Stop() {
        const int pid = process_->Pid();
        ::kill(pid, SIGSTOP);  // no more children meanwhile
        std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                               "/children");
        for (int child; children >> child;) {
            ::kill(child, SIGKILL);
        }
        process_->Signal(SIGKILL);
        process_->WaitForExit();
        process_.reset();
    }

    // How many lines of its log say a request of this kind: ":D:" a DEFINE, ":M:" a MATCH.
    int Logged(std::string_view kind) const {
        const std::string log = process_->Stderr();
        int count = 0;
        for (size_t at = 0; (at = log.find(kind, at)) != std::string::npos; ++at) {
            ++count;
        }
        return count;
    }

  private:
    lexidor::test_support::ScratchFolder folder_;
    uint16_t port_;
    std::unique_ptr<WebsterdProcess> process_;
};

bool DictdPresent() {
    return std::filesystem::exists(kDictd) &&
           std::filesystem::exists(std::string(kWordNet) + ".index");
}

// dictd's closing status line carries its timings; the rest of a reply is held byte for byte.
std::string WithoutTimings(std::string reply) {
    const size_t last =
        reply.size() < 3 ? std::string::npos : reply.rfind("\r\n", reply.size() - 3);
    const size_t start = last == std::string::npos ? 0 : last + 2;
    if (const size_t timings = reply.find(" [d/m/c = ", start); timings != std::string::npos) {
        reply.replace(timings, reply.size() - timings, "\r\n");
    }
    return reply;
}

class GatewayWithDictd : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!DictdPresent()) {
            GTEST_SKIP() << "Debian's dictd with dict-wn is not installed: no real upstream";
        }
        dictd_ = std::make_unique<LocalDictd>();
        Start({});
    }

    void Start(std::vector<std::string> extra) {
        std::vector<std::string> arguments = {
            "--port=0", "--dict-port=0",
            "--database=wn=dict://127.0.0.1:" + std::to_string(dictd_->Port()) + "/wn",
            "--database=wnfile=" + std::string(kWordNet), "--index=file=wnfile"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        websterd_ = std::make_unique<WebsterdProcess>(arguments);
        websterPort_ = websterd_->WaitUntilListening();
        dictPort_ = websterd_->WaitForPortLine("listening for DICT on");
        ASSERT_NE(websterPort_, 0) << websterd_->Stderr();
        ASSERT_NE(dictPort_, 0) << websterd_->Stderr();
    }

    std::string Webster(std::string_view index, std::string_view request) {
        TestClient client(websterPort_);
        client.Send("INDEX " + std::string(index) + "\r\n" + std::string(request) + "\r\n");
        const std::string replies = client.ReadReplies(2);
        return replies.substr(replies.find('\x80') + 1);
    }

    std::unique_ptr<LocalDictd> dictd_;
    std::unique_ptr<WebsterdProcess> websterd_;
    uint16_t websterPort_ = 0;
    uint16_t dictPort_ = 0;
};

TEST_F(GatewayWithDictd, DictRepliesAreDictdsOwn) {
    DictConversation direct(dictd_->Port());
    DictConversation gateway(dictPort_);
    ASSERT_TRUE(gateway.Banner().starts_with("220 "));
    for (const char* command :
         {"DEFINE wn apple", "DEFINE wn \"ice cream\"", "DEFINE wn zzzqqq",
          "MATCH wn prefix applej", "MATCH wn lev aplpe", "MATCH wn exact Apple",
          "MATCH wn re \"^app.*ck$\"", "MATCH wn nosuchstrategy apple", "SHOW INFO wn"}) {
        SCOPED_TRACE(command);
        const std::string own = WithoutTimings(direct.Ask(command));
        ASSERT_FALSE(own.empty());
        // dictd says "information for wn" in its own words; the body is the same.
        if (std::string_view(command).starts_with("SHOW INFO")) {
            const std::string through = gateway.Ask(command);
            EXPECT_EQ(through.substr(through.find("\r\n")), own.substr(own.find("\r\n")));
            EXPECT_TRUE(through.starts_with("112 information for wn\r\n"));
        } else {
            EXPECT_EQ(gateway.Ask(command), own);
        }
    }
}

TEST_F(GatewayWithDictd, ShowDbListsTheUpstreamAsItDescribesItself) {
    DictConversation gateway(dictPort_);
    EXPECT_EQ(gateway.Ask("SHOW DB"),
              "110 2 databases present\r\n"
              "wnfile \"WordNet (r) 3.0 (2006)\"\r\n"
              "wn \"WordNet (r) 3.0 (2006)\"\r\n"
              ".\r\n"
              "250 ok\r\n");
}

TEST_F(GatewayWithDictd, AllDatabasesGatherLocalAndUpstreamDefinitions) {
    DictConversation gateway(dictPort_);
    const std::string all = gateway.Ask("DEFINE * apple");
    EXPECT_TRUE(all.starts_with("150 2 definitions retrieved\r\n151 \"apple\" wnfile ")) << all;
    EXPECT_NE(all.find("\r\n151 \"apple\" wn \"WordNet (r) 3.0 (2006)\"\r\n"), std::string::npos);
    const std::string first = gateway.Ask("DEFINE ! apple");
    EXPECT_TRUE(first.starts_with("150 1 definitions retrieved\r\n151 \"apple\" wnfile ")) << first;
}

TEST_F(GatewayWithDictd, WebsterDefinitionsReadAsTheLocalFilesDo) {
    for (const char* word : {"apple", "ice cream", "zebra", "Malus pumila", "run"}) {
        SCOPED_TRACE(word);
        const std::string local = Webster("file", std::string("DEFINE ") + word);
        ASSERT_TRUE(local.starts_with("DEFINITION ")) << local;
        EXPECT_EQ(Webster("wn", std::string("DEFINE ") + word), local);
    }
}

// GCIDE's letter codes, seen in the upstream's text, are rendered as the local file's are.
TEST_F(GatewayWithDictd, GcideThroughTheUpstreamReadsAsTheLocalFile) {
    if (!GcidePresent()) {
        GTEST_SKIP() << "dict-gcide is not installed";
    }
    websterd_.reset();
    Start({"--database=gcide=dict://127.0.0.1:" + std::to_string(dictd_->Port()) + "/gcide",
           "--database=gcidefile=" + std::string(kGcide), "--index=gcidefile=gcidefile"});
    for (const char* request : {"DEFINE cafe", "DEFINE naive", "DEFINE apple", "DEFINE ice cream",
                                "DEFINE zebra", "ENDINGS cafe", "COMPLETE naiv"}) {
        SCOPED_TRACE(request);
        const std::string local = Webster("gcidefile", request);
        EXPECT_EQ(Webster("gcide", request), local);
    }
}

TEST_F(GatewayWithDictd, WebsterWordListsComeFromTheUpstreamsMatches) {
    struct Case {
        const char* request;
        std::string reply;
    };
    const std::vector<Case> cases = {
        {"ENDINGS applej", "MATCHS\r\n1 applejack\r\n\x80"},
        {"ENDINGS zzzqq", "MATCHS 0\r\n\x80"},
        {"COMPLETE applej", "COMPLETION applejack\r\n\x80"},
        {"COMPLETE zzzqq", "MATCHS 0\r\n\x80"},
        // dictd finds nine headwords that begin with "zebra" in WordNet.
        {"COMPLETE zebra", "AMBIGUOUS 9\r\n\x80"},
        {"DEFINE aplpe", "SPELLING\r\n1 apple\r\n\x80"},
        {"DEFINE qqqqqqqq", "SPELLING 0\r\n\x80"},
        {"DEFINE app*ck", "WILD\r\n1 applejack\r\n\x80"},
        {"DEFINE zzz?zz*", "WILD 0\r\n\x80"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.request);
        EXPECT_EQ(Webster("wn", testCase.request), testCase.reply);
    }
}

TEST_F(GatewayWithDictd, AKeptReplyIsNotAskedAgain) {
    Webster("wn", "DEFINE apple");
    const int asked = dictd_->Logged(":D: wn \"apple\"");
    for (int time = 0; time < 5; ++time) {
        Webster("wn", "DEFINE apple");
    }
    DictConversation gateway(dictPort_);
    gateway.Ask("DEFINE wn apple");
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(dictd_->Logged(":D: wn \"apple\""), 1);
}

TEST_F(GatewayWithDictd, AnUpstreamRestartedMidLoadIsUsedAgain) {
    websterd_.reset();
    Start({"--upstream-backoff=0", "--upstream-timeout=2000"});
    std::atomic<bool> stopping{false};
    std::atomic<int> answered{0};
    std::atomic<int> unexpected{0};
    std::mutex mutex;
    std::string firstUnexpected;
    std::vector<std::thread> clients;
    for (int client = 0; client < 4; ++client) {
        clients.emplace_back([&, client] {
            for (int request = 0; !stopping; ++request) {
                // A word not asked before each time, so that every request goes upstream.
                const std::string reply = Webster(
                    "wn", "DEFINE w" + std::to_string(client) + "x" + std::to_string(request));
                if (reply.starts_with("SPELLING") || reply.starts_with("DEFINITION")) {
                    ++answered;
                } else if (!reply.starts_with("ERROR RECOVERABLE database wn unavailable: ")) {
                    const std::lock_guard lock(mutex);
                    if (unexpected++ == 0) {
                        firstUnexpected = reply;
                    }
                }
            }
        });
    }
    // Bounded, so that a broken build fails instead of hanging.
    const auto answeredAtLeast = [&](int count) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (answered < count && unexpected == 0 && std::chrono::steady_clock::now() < limit) {
            std::this_thread::yield();
        }
        return answered >= count;
    };
    EXPECT_TRUE(answeredAtLeast(20));
    dictd_->Stop();
    const std::string whileDown = Webster("wn", "DEFINE whiledown");
    EXPECT_TRUE(whileDown.starts_with("ERROR RECOVERABLE database wn unavailable: 127.0.0.1:" +
                                      std::to_string(dictd_->Port()) + ": "))
        << whileDown;
    ASSERT_TRUE(dictd_->Start());
    EXPECT_TRUE(answeredAtLeast(answered + 20));
    stopping = true;
    for (auto& client : clients) {
        client.join();
    }
    EXPECT_EQ(unexpected, 0) << firstUnexpected;
    EXPECT_TRUE(Webster("wn", "DEFINE apple").starts_with("DEFINITION 2\r\n"));
    EXPECT_FALSE(websterd_->WaitForExit(std::chrono::milliseconds(0)));
}

// A stand-in whose definitions say which upstream they came from; held back until released
// when held is set.
StandInUpstream::Script Saying(std::string from, bool held) {
    return [from = std::move(from), held](std::string_view line) {
        if (!line.starts_with("DEFINE")) {
            return UpstreamAnswer{"250 ok\r\n"};
        }
        const size_t open = line.find('"');
        const std::string word(line.substr(open + 1, line.rfind('"') - open - 1));
        return UpstreamAnswer{"150 1 found\r\n151 \"" + word + "\" remote \"Remote\"\r\n" + word +
                                  "\r\n   from " + from + "\r\n.\r\n250 ok\r\n",
                              held ? UpstreamAnswer::Then::kHeld : UpstreamAnswer::Then::kStayOpen};
    };
}

std::string DefinitionFrom(std::string_view word, std::string_view from) {
    return "DEFINITION 0\r\n" + std::string(word) + "\r\n   from " + std::string(from) + "\r\n\x80";
}

// A reload takes the upstream databases of the configuration file as it is then: one added is
// served, one removed is not, one moved asks its new address, on connections open across the
// reload as on new ones; a request on its way to the old address is answered from there.
TEST(GatewayReload, UpstreamDatabasesFollowTheConfigurationFile) {
    StandInUpstream before(Saying("before", true));
    StandInUpstream after(Saying("after", false));
    after.Release();
    lexidor::test_support::ScratchFolder folder;
    const auto at = [](const StandInUpstream& upstream) {
        return "dict://127.0.0.1:" + std::to_string(upstream.Port()) + "/remote";
    };
    const std::string config = folder.Path("websterd.conf");
    std::ofstream(config) << "database moved " << at(before) << "\ndatabase removed " << at(before)
                          << "\n";
    WebsterdProcess websterd(
        {"--port=0", "--dict-port=0", "--upstream-timeout=60000", "--config=" + config});
    const uint16_t websterPort = websterd.WaitUntilListening();
    const uint16_t dictPort = websterd.WaitForPortLine("listening for DICT on");
    ASSERT_NE(websterPort, 0) << websterd.Stderr();

    TestClient inFlight(websterPort);
    inFlight.Send("INDEX moved\r\nDEFINE plum\r\n");
    ASSERT_TRUE(before.WaitForCount("DEFINE remote \"plum\"", 1));
    TestClient acrossOnMoved(websterPort);
    acrossOnMoved.Send("INDEX moved\r\n");
    TestClient acrossOnRemoved(websterPort);
    acrossOnRemoved.Send("INDEX removed\r\n");
    ASSERT_EQ(acrossOnMoved.ReadReplies(1), "\x80");
    ASSERT_EQ(acrossOnRemoved.ReadReplies(1), "\x80");
    DictConversation dictAcross(dictPort);
    ASSERT_TRUE(dictAcross.Banner().starts_with("220 "));

    std::ofstream(config) << "database moved " << at(after) << "\ndatabase added " << at(after)
                          << "\n";
    websterd.Signal(SIGHUP);
    ASSERT_TRUE(websterd.WaitForStderr("reloaded the databases on SIGHUP")) << websterd.Stderr();
    EXPECT_TRUE(websterd.WaitForStderr("database added: remote of the DICT server 127.0.0.1:" +
                                       std::to_string(after.Port())));

    before.Release();
    EXPECT_EQ(inFlight.ReadReplies(2), "\x80" + DefinitionFrom("plum", "before"));
    acrossOnMoved.Send("DEFINE pear\r\n");
    EXPECT_EQ(acrossOnMoved.ReadReplies(1), DefinitionFrom("pear", "after"));
    acrossOnRemoved.Send("DEFINE pear\r\n");
    EXPECT_EQ(acrossOnRemoved.ReadReplies(1), "ERROR RECOVERABLE no index selected\r\n\x80");
    TestClient fresh(websterPort);
    fresh.Send("INDEX added\r\nDEFINE fig\r\nINDEX removed\r\n");
    EXPECT_EQ(fresh.ReadReplies(3), "\x80" + DefinitionFrom("fig", "after") +
                                        "ERROR RECOVERABLE unknown index removed\r\n\x80");
    DictConversation dictFresh(dictPort);
    for (DictConversation* dict : {&dictAcross, &dictFresh}) {
        SCOPED_TRACE(dict == &dictFresh ? "opened after the reload" : "open across the reload");
        EXPECT_EQ(dict->Ask("DEFINE removed pear").substr(0, 4), "550 ");
        EXPECT_NE(dict->Ask("DEFINE moved pear").find("\r\npear\r\n   from after\r\n"),
                  std::string::npos);
    }
    EXPECT_EQ(before.Count("DEFINE"), 1);
    EXPECT_EQ(after.Count("DEFINE"), 2);  // the DICT side found pear kept
}

// An index the configuration file changes is taken as it is after the reload by the
// connections that chose it: one that lost its upstream database answers from its local ones
// alone, one that gained one answers from it too.
TEST(GatewayReload, IndexesFollowTheConfigurationFile) {
    StandInUpstream upstream(Saying("upstream", false));
    upstream.Release();
    lexidor::test_support::ScratchFolder folder;
    const auto tiny = lexidor::test_support::WriteTinyDictionary(
        folder.Path(), "tiny", {{"apple", "apple\n   a fruit\n"}},
        lexidor::test_support::DataFormat::kPlain);
    const std::string databases =
        "database tiny " + tiny.string() +
        "\ndatabase up dict://127.0.0.1:" + std::to_string(upstream.Port()) + "/remote\n";
    const std::string config = folder.Path("websterd.conf");
    std::ofstream(config) << databases << "index mixed tiny,up\nindex plain tiny\n";
    WebsterdProcess websterd({"--port=0", "--upstream-timeout=60000", "--config=" + config});
    const uint16_t port = websterd.WaitUntilListening();
    ASSERT_NE(port, 0) << websterd.Stderr();
    TestClient mixed(port);
    mixed.Send("INDEX mixed\r\nDEFINE pear\r\n");
    ASSERT_EQ(mixed.ReadReplies(2), "\x80" + DefinitionFrom("pear", "upstream"));
    TestClient plain(port);
    plain.Send("INDEX plain\r\nDEFINE pear\r\n");
    ASSERT_EQ(plain.ReadReplies(2), "\x80SPELLING 0\r\n\x80");

    std::ofstream(config) << databases << "index mixed tiny\nindex plain up,tiny\n";
    websterd.Signal(SIGHUP);
    ASSERT_TRUE(websterd.WaitForStderr("reloaded the databases on SIGHUP")) << websterd.Stderr();
    mixed.Send("DEFINE fig\r\nDEFINE apple\r\n");
    EXPECT_EQ(mixed.ReadReplies(2),
              "SPELLING 0\r\n\x80"
              "DEFINITION 0\r\napple\r\n   a fruit\r\n\x80");
    plain.Send("DEFINE fig\r\n");
    EXPECT_EQ(plain.ReadReplies(1), DefinitionFrom("fig", "upstream"));
    EXPECT_EQ(upstream.Count("DEFINE remote \"fig\""), 1);
}

// The scripted upstreams: a local tiny dictionary beside them, to show the loop free.
class GatewayWithStandIn : public ::testing::Test {
  protected:
    void Start(uint16_t upstreamPort, std::vector<std::string> extra = {}) {
        const auto base = lexidor::test_support::WriteTinyDictionary(
            folder_.Path(), "tiny", {{"apple", "apple\n   a fruit\n"}},
            lexidor::test_support::DataFormat::kPlain);
        std::vector<std::string> arguments = {
            "--port=0",
            "--dict-port=0",
            "--threads=1",
            "--database=up=dict://127.0.0.1:" + std::to_string(upstreamPort) + "/remote",
            "--database=tiny=" + base.string(),
            "--index=local=tiny"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        websterd_ = std::make_unique<WebsterdProcess>(arguments);
        websterPort_ = websterd_->WaitUntilListening();
        dictPort_ = websterd_->WaitForPortLine("listening for DICT on");
        ASSERT_NE(websterPort_, 0) << websterd_->Stderr();
    }

    lexidor::test_support::ScratchFolder folder_;
    std::unique_ptr<WebsterdProcess> websterd_;
    uint16_t websterPort_ = 0;
    uint16_t dictPort_ = 0;
};

UpstreamAnswer Held(std::string_view line) {
    if (line.starts_with("CLIENT")) {
        return {"250 ok\r\n"};
    }
    return {
        "150 1 found\r\n151 \"pear\" remote \"Remote\"\r\npear\r\n   a fruit too\r\n.\r\n"
        "250 ok\r\n",
        UpstreamAnswer::Then::kHeld};
}

TEST_F(GatewayWithStandIn, ASlowUpstreamHoldsNoOtherConnectionUp) {
    StandInUpstream upstream(Held);
    Start(upstream.Port());
    TestClient waiting(websterPort_);
    waiting.Send("INDEX up\r\nDEFINE pear\r\n");
    ASSERT_TRUE(upstream.WaitForCount("DEFINE remote \"pear\"", 1));
    // One loop serves both; the local answer comes while the upstream holds its reply.
    TestClient other(websterPort_);
    other.Send("INDEX local\r\nDEFINE apple\r\n");
    EXPECT_EQ(other.ReadReplies(2),
              "\x80"
              "DEFINITION 0\r\napple\r\n   a fruit\r\n\x80");
    upstream.Release();
    EXPECT_EQ(waiting.ReadReplies(2),
              "\x80"
              "DEFINITION 0\r\npear\r\n   a fruit too\r\n\x80");
}

TEST_F(GatewayWithStandIn, ManyClientsAskingAtOnceMakeOneUpstreamRequest) {
    StandInUpstream upstream(Held);
    Start(upstream.Port(), {"--max-connections=400", "--max-connections-per-peer=400"});
    std::vector<std::unique_ptr<TestClient>> clients;
    for (int client = 0; client < 200; ++client) {
        clients.push_back(std::make_unique<TestClient>(websterPort_));
        clients.back()->Send("INDEX up\r\nDEFINE pear\r\n");
    }
    ASSERT_TRUE(upstream.WaitForCount("DEFINE", 1));
    upstream.Release();
    for (auto& client : clients) {
        ASSERT_EQ(client->ReadReplies(2),
                  "\x80"
                  "DEFINITION 0\r\npear\r\n   a fruit too\r\n\x80");
    }
    EXPECT_EQ(upstream.Count("DEFINE"), 1);
}

TEST_F(GatewayWithStandIn, ADeadUpstreamIsSaidPlainlyOnBothSides) {
    const lexidor::test_support::RefusingPort refusing;
    Start(refusing.Port());
    const std::string cause =
        "database up unavailable: 127.0.0.1:" + std::to_string(refusing.Port()) +
        ": connect: Connection refused";
    TestClient webster(websterPort_);
    webster.Send("INDEX up\r\nDEFINE pear\r\nINDEX local\r\nDEFINE apple\r\n");
    EXPECT_EQ(webster.ReadReplies(4),
              "\x80"
              "ERROR RECOVERABLE " +
                  cause + "\r\n\x80\x80" + "DEFINITION 0\r\napple\r\n   a fruit\r\n\x80");
    DictConversation dict(dictPort_);
    EXPECT_EQ(dict.Ask("DEFINE up pear").substr(0, 4), "420 ");
    const std::string all = dict.Ask("DEFINE * apple");
    EXPECT_TRUE(all.starts_with("150 1 definitions retrieved\r\n151 \"apple\" tiny ")) << all;
    EXPECT_TRUE(all.ends_with(
        "\r\n.\r\n250 ok; database up unavailable: 127.0.0.1:" + std::to_string(refusing.Port()) +
        ": not tried for 10 s after failing (connect: Connection refused)\r\n"))
        << all;
    EXPECT_EQ(dict.Ask("MATCH * exact pear").substr(0, 4), "420 ");
}

TEST_F(GatewayWithStandIn, TheMetricsShowAnUpstreamDownAndItsRequests) {
    const lexidor::test_support::RefusingPort refusing;
    Start(refusing.Port(), {"--metrics=0"});
    TestClient webster(websterPort_);
    webster.Send("INDEX up\r\nDEFINE pear\r\n");
    ASSERT_EQ(CountMarks(webster.ReadReplies(2)), 2u);
    const std::string page = ScrapeMetrics(websterd_->WaitForPortLine("metrics on"));
    for (const char* sample : {"websterd_databases_served 2\n",
                               "websterd_database_up{database=\"tiny\",source=\"local\"} 1\n",
                               "websterd_database_up{database=\"up\",source=\"upstream\"} 0\n",
                               "websterd_upstream_requests_total{database=\"up\"} 1\n",
                               "websterd_upstream_failures_total{database=\"up\"} 1\n"}) {
        EXPECT_NE(page.find(sample), std::string::npos) << sample << page;
    }
}

// A request the gateway answers, at once or when its upstream's answer comes later, is counted
// as what it was and what its reply was, on either protocol, and never as the request before it.
TEST_F(GatewayWithStandIn, RequestsAnsweredByTheGatewayAreCountedAsWhatTheyWere) {
    StandInUpstream upstream(Held);
    Start(upstream.Port(), {"--metrics=0"});
    DictConversation dict(dictPort_);
    TestClient later(websterPort_);
    ASSERT_TRUE(later.Send("INDEX up\r\nDEFINE plum\r\n"));
    ASSERT_TRUE(upstream.WaitForCount("DEFINE remote \"plum\"", 1));
    upstream.Release();
    ASSERT_EQ(CountMarks(later.ReadReplies(2)), 2u);
    const std::string found = dict.Ask("DEFINE up pear");  // asked, then answered later
    EXPECT_TRUE(found.starts_with("150 ")) << found;
    TestClient kept(websterPort_);
    ASSERT_TRUE(kept.Send("INDEX up\r\nDEFINE plum\r\n"));
    ASSERT_EQ(CountMarks(kept.ReadReplies(2)), 2u);

    const std::string page = ScrapeMetrics(websterd_->WaitForPortLine("metrics on"));
    const std::string family = "websterd_requests_total{protocol=";
    EXPECT_EQ(SamplesOf(page, "websterd_requests_total"),
              (std::vector<std::string>{
                  family + R"("webster",request="index",reply="done"} 2)",
                  family + R"("webster",request="define",reply="definition"} 2)",
                  family + R"("dict",request="define",reply="found"} 1)",
              }))
        << page;
    for (const char* sample : {"websterd_request_duration_seconds_count{protocol=\"webster\"} 4\n",
                               "websterd_request_duration_seconds_count{protocol=\"dict\"} 1\n",
                               "websterd_reply_cache_hits_total 1\n"}) {
        EXPECT_NE(page.find(sample), std::string::npos) << sample << page;
    }
}

// Each phase's own time-out bounds it, whatever the order of the options: the others are left
// at a minute, past the client's wait, so a time-out that did not take would fail the read.
TEST_F(GatewayWithStandIn, EachPhaseIsBoundedByItsOwnTimeOut) {
    struct Case {
        const char* name;
        std::string banner;
        std::string reply;  // to DEFINE, sent, and then nothing more
        const char* option;
        const char* cause;
    };
    const std::vector<Case> cases = {
        {"connect", "", "", "--upstream-connect-timeout=200", "no banner in time"},
        {"first line", std::string(StandInUpstream::kBanner), "",
         "--upstream-first-line-timeout=200", "no reply in time"},
        {"whole reply", std::string(StandInUpstream::kBanner),
         "150 1 found\r\n151 \"pear\" remote \"Remote\"\r\npear\r\n",
         "--upstream-reply-timeout=200", "reply not whole in time"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        StandInUpstream upstream(
            [&](std::string_view line) {
                return line.starts_with("DEFINE") ? UpstreamAnswer{testCase.reply}
                                                  : UpstreamAnswer{"250 ok\r\n"};
            },
            testCase.banner);
        Start(upstream.Port(), {testCase.option, "--upstream-timeout=60000"});
        TestClient client(websterPort_);
        client.Send("INDEX up\r\nDEFINE pear\r\n");
        EXPECT_EQ(client.ReadReplies(2),
                  "\x80"
                  "ERROR RECOVERABLE database up unavailable: 127.0.0.1:" +
                      std::to_string(upstream.Port()) + ": " + testCase.cause + "\r\n\x80");
        websterd_.reset();
    }
}

// An upstream for the indexes that list it beside the local tiny dictionary: it defines pear
// and apple (its own text), and matches a few words by each strategy.
UpstreamAnswer Beside(std::string_view line) {
    const auto definition = [](std::string_view word) {
        return UpstreamAnswer{"150 1 found\r\n151 \"" + std::string(word) +
                              "\" remote \"Remote\"\r\n" + std::string(word) +
                              "\r\n   upstream's own\r\n.\r\n250 ok\r\n"};
    };
    const auto matches = [](std::vector<std::string> words) {
        std::string reply = "152 " + std::to_string(words.size()) + " matches found\r\n";
        for (const auto& word : words) {
            reply += "remote \"" + word + "\"\r\n";
        }
        return UpstreamAnswer{reply + ".\r\n250 ok\r\n"};
    };
    if (line == "DEFINE remote \"pear\"" || line == "DEFINE remote \"apple\"") {
        return definition(line.substr(15, line.size() - 16));
    }
    if (line == "MATCH remote prefix \"ap\"" || line == "MATCH remote re \"^ap.*$\"") {
        return matches({"apricot", "Apple"});
    }
    if (line == "MATCH remote prefix \"apr\"") {
        return matches({"apricot"});
    }
    if (line == "MATCH remote lev \"appel\"") {
        return matches({"appeal", "apple"});
    }
    if (line == "SHOW STRAT") {
        return {
            "111 3 strategies available\r\nprefix \"Prefix\"\r\nlev \"Levenshtein\"\r\n"
            "re \"POSIX extended\"\r\n.\r\n250 ok\r\n"};
    }
    return {line.starts_with("CLIENT") ? "250 ok\r\n" : "552 no match\r\n"};
}

// An index may list upstream databases beside local ones: a DEFINE is answered by the first
// in its order that has the word, and the word lists come from them all, each word once.
// An upstream that cannot be reached leaves the others' answers, and is said where there are
// none.
TEST_F(GatewayWithStandIn, AnIndexListsUpstreamDatabasesBesideLocalOnes) {
    StandInUpstream upstream(Beside);
    const lexidor::test_support::RefusingPort refusing;
    Start(upstream.Port(),
          {"--database=dead=dict://127.0.0.1:" + std::to_string(refusing.Port()) + "/remote",
           "--index=both=tiny,up", "--index=upfirst=up,tiny", "--index=withdead=tiny,dead",
           "--upstream-backoff=0"});
    const std::string localApple = "DEFINITION 0\r\napple\r\n   a fruit\r\n\x80";
    const std::string dead = "ERROR RECOVERABLE database dead unavailable: 127.0.0.1:" +
                             std::to_string(refusing.Port()) + ": connect: Connection refused" +
                             "\r\n\x80";
    struct Case {
        const char* index;
        const char* request;
        std::string reply;
    };
    const std::vector<Case> cases = {
        {"both", "DEFINE apple", localApple},
        {"upfirst", "DEFINE apple", "DEFINITION 0\r\napple\r\n   upstream's own\r\n\x80"},
        {"both", "DEFINE pear", "DEFINITION 0\r\npear\r\n   upstream's own\r\n\x80"},
        {"both", "ENDINGS ap", "MATCHS\r\n1 apple\r\n2 apricot\r\n\x80"},
        {"upfirst", "ENDINGS ap", "MATCHS\r\n1 Apple\r\n2 apricot\r\n\x80"},
        {"both", "DEFINE ap*", "WILD\r\n1 apple\r\n2 apricot\r\n\x80"},
        {"both", "COMPLETE ap", "AMBIGUOUS 2\r\n\x80"},
        {"both", "COMPLETE apr", "COMPLETION apricot\r\n\x80"},
        {"both", "DEFINE appel", "SPELLING\r\n1 apple\r\n2 appeal\r\n\x80"},
        {"both", "DEFINE zzzz", "SPELLING 0\r\n\x80"},
        {"withdead", "DEFINE apple", localApple},
        {"withdead", "ENDINGS ap", "MATCHS\r\n1 apple\r\n\x80"},
        {"withdead", "DEFINE pear", dead},
        {"withdead", "COMPLETE zz", dead},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(std::string(testCase.index) + ": " + testCase.request);
        TestClient client(websterPort_);
        client.Send("INDEX " + std::string(testCase.index) + "\r\n" + testCase.request + "\r\n");
        EXPECT_EQ(client.ReadReplies(2), "\x80" + testCase.reply);
    }
    // A local database before the upstream that has the word spares the upstream the request.
    EXPECT_EQ(upstream.Count("DEFINE remote \"apple\""), 1);
}

// An upstream offering these strategies: it suggests by soundex and matches by regexp, each
// with a word or two, and finds nothing else.
StandInUpstream::Script Offering(std::vector<std::string> strategies) {
    return [strategies = std::move(strategies)](std::string_view line) {
        if (line == "SHOW STRAT") {
            std::string reply =
                "111 " + std::to_string(strategies.size()) + " strategies available\r\n";
            for (const auto& strategy : strategies) {
                reply += strategy + " \"what it does\"\r\n";
            }
            return UpstreamAnswer{reply + ".\r\n250 ok\r\n"};
        }
        if (line == "MATCH remote soundex \"aple\"") {
            return UpstreamAnswer{
                "152 2 matches found\r\nremote \"apple\"\r\nremote \"appel\"\r\n.\r\n250 ok\r\n"};
        }
        if (line == "MATCH remote regexp \"^c++.*$\"") {  // "+" stands for itself there
            return UpstreamAnswer{
                "152 2 matches found\r\nremote \"c++\"\r\nremote \"c++11\"\r\n.\r\n250 ok\r\n"};
        }
        return UpstreamAnswer{line.starts_with("CLIENT") ? "250 ok\r\n" : "552 no match\r\n"};
    };
}

// Spelling suggestions and patterns are asked by the strategies the upstream's SHOW STRAT
// lists, asked once and then kept: lev, else soundex, else prefix; re, else regexp with the
// pattern in the basic syntax, else the pattern fails naming the database.
TEST_F(GatewayWithStandIn, StrategiesAreThoseTheUpstreamOffers) {
    struct Case {
        const char* name;
        std::vector<std::string> offered;
        std::string spellings;  // of "aple"
        std::string pattern;    // of "c++*"
    };
    const std::vector<Case> cases = {
        {"soundex and regexp",
         {"exact", "prefix", "soundex", "regexp"},
         "SPELLING\r\n1 apple\r\n2 appel\r\n\x80",
         "WILD\r\n1 c++\r\n2 c++11\r\n\x80"},
        {"neither",
         {"exact"},
         "SPELLING 0\r\n\x80",
         "ERROR RECOVERABLE database up unavailable: its DICT server offers no strategy for "
         "patterns (re or regexp)\r\n\x80"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        StandInUpstream upstream(Offering(testCase.offered));
        Start(upstream.Port());
        TestClient client(websterPort_);
        client.Send("INDEX up\r\nDEFINE aple\r\nDEFINE c++*\r\nDEFINE aple\r\n");
        EXPECT_EQ(client.ReadReplies(4),
                  "\x80" + testCase.spellings + testCase.pattern + testCase.spellings);
        EXPECT_EQ(upstream.Count("SHOW STRAT"), 1);
        EXPECT_EQ(upstream.Count("MATCH remote lev"), 0);
        EXPECT_EQ(upstream.Count("MATCH remote re "), 0);
        websterd_.reset();
    }
}

// The default index "dictionary" (here the local tiny and, by its name, the upstream "up")
// keeps to the local databases: no word goes upstream that the admin did not send there.
TEST_F(GatewayWithStandIn, ADefaultIndexSendsNoWordUpstream) {
    StandInUpstream upstream(Beside);
    Start(upstream.Port());
    TestClient client(websterPort_);
    client.Send("DEFINE pear\r\nDEFINE apple\r\n");
    EXPECT_EQ(client.ReadReplies(2),
              "SPELLING 0\r\n\x80"
              "DEFINITION 0\r\napple\r\n   a fruit\r\n\x80");
    EXPECT_EQ(upstream.Count("DEFINE"), 0);
    EXPECT_EQ(upstream.Count("MATCH"), 0);
}

TEST_F(GatewayWithStandIn, ASilentUpstreamIsAnsweredForAtItsTimeOutAndThenPassedOver) {
    StandInUpstream upstream(
        [](std::string_view) {
            return UpstreamAnswer{{}, UpstreamAnswer::Then::kSilent};
        },
        "");
    Start(upstream.Port(), {"--upstream-timeout=500"});
    for (int request = 0; request < 5; ++request) {
        TestClient client(websterPort_);
        client.Send("INDEX up\r\nDEFINE pear\r\n");
        const std::string reply = client.ReadReplies(2);
        EXPECT_TRUE(
            reply.starts_with("\x80"
                              "ERROR RECOVERABLE database up unavailable: "))
            << reply;
    }
    // One connect was tried; the host was then passed over for the back-off.
    EXPECT_EQ(upstream.Accepted(), 1);
}

}  // namespace
}  // namespace websterd::test_support
