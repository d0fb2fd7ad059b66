// websterd past one machine: three replicas behind the real HAProxy, in the configuration that
// deploy/haproxy/ ships, under a load of 64 connections that reconnect as the client does. A
// rolling restart (each replica in turn stopped by SIGTERM, which drains it, and started again
// on its port) loses no request; a replica killed with SIGKILL loses at most the requests in
// flight on it, and the load is served again once HAProxy sends its connections elsewhere.
// Each replica serves DICT too, which HAProxy checks by its banner.
// The figures are printed. Skipped where HAProxy is not installed.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "server/databases/databases.h"
#include "server/webster/webster_session.h"
#include "tests/deploy/reconnecting_load.h"
#include "tests/server/service_fixture.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/tiny_dictionary.h"

namespace websterd::test_support {
namespace {

using lexidor::test_support::DataFormat;
using lexidor::test_support::TinyEntry;
using std::chrono::milliseconds;

constexpr unsigned kReplicas = 3;
constexpr unsigned kConnections = 64;
// HAProxy's check interval in this test; the goal for serving again is twice it.
constexpr milliseconds kCheckInterval{200};
// Requests answered before each step, so that every step happens under load.
constexpr uint64_t kAnsweredBetweenSteps = 3000;
constexpr milliseconds kStepLimit{60000};

bool HaproxyInstalled() {
    return std::system("command -v haproxy >/dev/null 2>&1") == 0;
}

// Runs a shell command and returns what it printed.
std::string Output(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            out.append(buffer, got);
        }
        ::pclose(pipe);
    }
    return out;
}

uint16_t FreeLoopbackPort() {
    const base::FileDescriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(socket.Get(), reinterpret_cast<sockaddr*>(&address), length);
    ::getsockname(socket.Get(), reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// A dictionary of short entries and one long one, whose reply takes many sends: at any moment
// some connections are in the middle of one, which a stop that does not drain would cut.
std::vector<TinyEntry> Entries() {
    std::vector<TinyEntry> entries;
    for (const char* word : {"apple", "banana", "cherry", "pear", "plum"}) {
        entries.push_back({word, std::string(word) + "\n   A fruit.\n"});
    }
    std::string saga = "saga\n";
    for (int line = 0; line < 4000; ++line) {
        saga += "   line " + std::to_string(line) + " of a long tale, told at length.\n";
    }
    entries.push_back({"saga", saga});
    return entries;
}

std::vector<LoadRequest> Requests(const std::string& base) {
    std::string error;
    const std::unique_ptr<Databases> databases = Databases::Load({{"dictionary", base}}, error);
    EXPECT_TRUE(databases) << error;
    WebsterSession session(*databases);
    std::vector<LoadRequest> requests;
    for (const char* line : {"DEFINE apple", "DEFINE saga", "DEFINE pear", "COMPLETE ba",
                             "DEFINE plum", "DEFINE saga", "ENDINGS p", "DEFINE cherri"}) {
        LoadRequest request{std::string(line) + "\r\n", {}};
        session.HandleLine(line, request.reply);
        requests.push_back(std::move(request));
    }
    return requests;
}

// The port a process printed after text, or 0.
uint16_t PrintedPort(const std::string& out, const std::string& text) {
    const size_t at = out.find(text);
    return at == std::string::npos ? 0
                                   : static_cast<uint16_t>(std::stoi(out.substr(at + text.size())));
}

class Replica {
  public:
    Replica(const std::string& base, uint16_t port, uint16_t dictPort) : base_(base) {
        Start(port, dictPort);
    }

    // On the ports given, or on free ones for 0.
    void Start(uint16_t port, uint16_t dictPort) {
        process_ = std::make_unique<WebsterdProcess>(std::vector<std::string>{
            "--port", std::to_string(port), "--dict-port", std::to_string(dictPort), "--threads",
            "2", "--index", "dictionary=" + base_, "--metrics=0", "--drain-timeout=20"});
        port_ = process_->WaitUntilListening();
        dictPort_ = 0;
        // Printed with the listening line, and so read with it or just after.
        for (int tries = 0; tries < 1000 && port_ != 0 && dictPort_ == 0; ++tries) {
            dictPort_ = PrintedPort(process_->Stdout(), "listening for DICT on 127.0.0.1:");
            std::this_thread::sleep_for(milliseconds(5));
        }
    }
    void Restart() { Start(port_, dictPort_); }
    uint16_t Port() const { return port_; }
    uint16_t DictPort() const { return dictPort_; }
    WebsterdProcess& Process() { return *process_; }

    // A figure of its metrics page, read over HTTP.
    uint64_t Metric(const std::string& name) const {
        TestClient client(PrintedPort(process_->Stdout(), "metrics on 127.0.0.1:"));
        client.Send("GET /metrics HTTP/1.0\r\n\r\n");
        std::string page;
        client.ReadUntilClosed(page);
        const size_t line = page.find("\n" + name + " ");
        return line == std::string::npos ? 0 : std::stoull(page.substr(line + name.size() + 2));
    }

  private:
    std::string base_;
    std::unique_ptr<WebsterdProcess> process_;
    uint16_t port_ = 0;
    uint16_t dictPort_ = 0;
};

class Haproxy {
  public:
    Haproxy(const std::filesystem::path& folder, const std::vector<uint16_t>& replicaPorts,
            const std::vector<uint16_t>& dictPorts)
        : stats_((folder / "haproxy.sock").string()) {
        // The frontend's port is found free and then given to HAProxy; should another take it
        // meanwhile, HAProxy fails to start and the next port is tried.
        for (int tries = 0; tries < 20 && !Ready(); ++tries) {
            port_ = FreeLoopbackPort();
            dictPort_ = FreeLoopbackPort();
            std::string command =
                "STATS_SOCKET=" + stats_ + " INTER=" + std::to_string(kCheckInterval.count()) +
                "ms DICT_FRONTEND_PORT=" + std::to_string(dictPort_) + " DICT_REPLICA_PORTS='";
            for (const uint16_t port : dictPorts) {
                command += std::to_string(port) + " ";
            }
            command += "' " + std::string(LOOPBACK_CONFIG) + " " + std::to_string(port_);
            for (const uint16_t port : replicaPorts) {
                command += " " + std::to_string(port);
            }
            const std::string config = (folder / "loopback.cfg").string();
            std::ofstream(config) << Output(command);
            Launch launch;
            launch.program = "haproxy";
            process_ = std::make_unique<WebsterdProcess>(
                std::vector<std::string>{"-db", "-f", HAPROXY_DEFAULTS, "-f", config}, launch);
            for (int wait = 0; wait < 1000 && !Ready() && !process_->WaitForExit(milliseconds(5));
                 ++wait) {
            }
        }
    }
    uint16_t Port() const { return port_; }
    uint16_t DictPort() const { return dictPort_; }
    const WebsterdProcess& Process() const { return *process_; }

    // Whether every server, webster and DICT, is up in HAProxy's own view, from its runtime
    // socket.
    bool AllUp(size_t servers) const {
        const std::string state = ShowServersState();
        size_t up = 0;
        for (size_t at = state.find(" 127.0.0.1 2 "); at != std::string::npos;
             at = state.find(" 127.0.0.1 2 ", at + 1)) {
            ++up;
        }
        return up == 2 * servers;
    }
    bool WaitUntilAllUp(size_t servers) const {
        for (int tries = 0; tries < 6000; ++tries) {
            if (AllUp(servers)) {
                return true;
            }
            std::this_thread::sleep_for(milliseconds(10));
        }
        return false;
    }

  private:
    bool Ready() const {
        if (!process_ || port_ == 0) {
            return false;
        }
        TestClient client(port_);
        return client.Connected() && !ShowServersState().empty();
    }

    std::string ShowServersState() const {
        const base::FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        stats_.copy(address.sun_path, sizeof address.sun_path - 1);
        if (::connect(socket.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            return {};
        }
        const std::string command = "show servers state\n";
        ::send(socket.Get(), command.data(), command.size(), MSG_NOSIGNAL);
        std::string state;
        char buffer[4096];
        for (ssize_t got; (got = ::recv(socket.Get(), buffer, sizeof buffer, 0)) > 0;) {
            state.append(buffer, static_cast<size_t>(got));
        }
        return state;
    }

    std::string stats_;
    uint16_t port_ = 0;
    uint16_t dictPort_ = 0;
    std::unique_ptr<WebsterdProcess> process_;
};

void Print(const char* phase, const LoadFigures& figures) {
    std::printf(
        "%-16s answered %8llu, sent again after a close %5llu, cut %3llu, wrong %3llu, "
        "unanswered %3llu, connections opened %5llu\n",
        phase, static_cast<unsigned long long>(figures.answered),
        static_cast<unsigned long long>(figures.sentAgain),
        static_cast<unsigned long long>(figures.cut),
        static_cast<unsigned long long>(figures.wrong),
        static_cast<unsigned long long>(figures.unanswered),
        static_cast<unsigned long long>(figures.reconnects));
}

TEST(DeployTest, ShippedConfigurationIsValid) {
    if (!HaproxyInstalled()) {
        GTEST_SKIP() << "haproxy is not installed";
    }
    EXPECT_EQ(
        std::system(("haproxy -c -q -f " + std::string(HAPROXY_DEFAULTS) + " -f " + HAPROXY_EXAMPLE)
                        .c_str()),
        0);
}

TEST(DeployTest, RollingRestartLosesNothingAndAKillOnlyWhatWasInFlight) {
    if (!HaproxyInstalled()) {
        GTEST_SKIP() << "haproxy is not installed";
    }
    lexidor::test_support::ScratchFolder folder;
    const std::string base = lexidor::test_support::WriteTinyDictionary(
                                 folder.Path(), "fruit", Entries(), DataFormat::kPlain)
                                 .string();
    std::vector<std::unique_ptr<Replica>> replicas;
    std::vector<uint16_t> ports;
    std::vector<uint16_t> dictPorts;
    for (unsigned i = 0; i < kReplicas; ++i) {
        replicas.push_back(std::make_unique<Replica>(base, 0, 0));
        ASSERT_NE(replicas.back()->DictPort(), 0) << replicas.back()->Process().Stderr();
        ports.push_back(replicas.back()->Port());
        dictPorts.push_back(replicas.back()->DictPort());
    }
    const Haproxy haproxy(folder.Path(), ports, dictPorts);
    ASSERT_TRUE(haproxy.WaitUntilAllUp(kReplicas)) << haproxy.Process().Stderr();
    {
        TestClient dict(haproxy.DictPort());
        std::string banner;
        dict.Send("QUIT\r\n");
        EXPECT_TRUE(dict.ReadUntilClosed(banner));
        EXPECT_TRUE(banner.starts_with("220 ")) << banner;
    }

    ReconnectingLoad load(haproxy.Port(), kConnections, Requests(base));
    ASSERT_TRUE(load.WaitForAnswered(kAnsweredBetweenSteps, kStepLimit));
    const LoadFigures beforeRestart = load.Figures();

    // The rolling restart: each replica drains, exits, and starts again on its port; the next
    // goes only once HAProxy sees it up again.
    for (std::unique_ptr<Replica>& replica : replicas) {
        const uint64_t answered = load.Figures().answered;
        replica->Process().Signal(SIGTERM);
        ASSERT_EQ(replica->Process().WaitForExit(kStepLimit), 0);
        const std::string log = replica->Process().Stderr();
        EXPECT_NE(log.find(" cut\n"), std::string::npos) << log;
        EXPECT_EQ(log.find("(cut by the stop)"), std::string::npos) << log;
        replica->Restart();
        ASSERT_NE(replica->DictPort(), 0) << replica->Process().Stderr();
        ASSERT_TRUE(haproxy.WaitUntilAllUp(kReplicas));
        ASSERT_TRUE(load.WaitForAnswered(answered + kAnsweredBetweenSteps, kStepLimit));
    }
    const LoadFigures restart = load.Figures().Since(beforeRestart);

    // The kill: what was in flight on the replica is at most one request a connection.
    Replica& killed = *replicas[1];
    const uint64_t openOnKilled = killed.Metric("websterd_connections_open");
    const LoadFigures beforeKill = load.Figures();
    const auto killedAt = ReconnectingLoad::Clock::now();
    killed.Process().Signal(SIGKILL);
    killed.Process().WaitForExit(kStepLimit);
    ASSERT_TRUE(load.WaitForAnswered(beforeKill.answered + kAnsweredBetweenSteps, kStepLimit));
    for (int tries = 0; tries < 6000 && haproxy.AllUp(kReplicas); ++tries) {
        std::this_thread::sleep_for(milliseconds(10));  // until HAProxy marks it down
    }
    ASSERT_TRUE(load.WaitForAnswered(load.Figures().answered + kAnsweredBetweenSteps, kStepLimit));
    load.Stop();
    const LoadFigures kill = load.Figures().Since(beforeKill);
    const LoadFigures whole = load.Figures();

    Print("before", beforeRestart);
    Print("rolling restart", restart);
    Print("SIGKILL", kill);
    Print("whole run", whole);
    const auto servedAgain =
        std::chrono::duration_cast<milliseconds>(load.LastAnsweredAfterAClose() - killedAt);
    std::printf(
        "SIGKILL: %llu connections open on the replica, %llu requests met a close (%llu of them "
        "cut, lost); the last of them answered again %lld ms after the kill (check interval %lld "
        "ms)\n",
        static_cast<unsigned long long>(openOnKilled),
        static_cast<unsigned long long>(kill.sentAgain + kill.cut),
        static_cast<unsigned long long>(kill.cut), static_cast<long long>(servedAgain.count()),
        static_cast<long long>(kCheckInterval.count()));

    EXPECT_EQ(restart.Lost(), 0u);
    // A cut reply is lost, at most one a connection of the killed replica; a request that met
    // a close before its reply (in flight on it, or sent through HAProxy to it before the
    // checks marked it down) was sent again and answered.
    EXPECT_EQ(kill.wrong + kill.unanswered, 0u);
    EXPECT_LE(kill.Lost(), openOnKilled);
    EXPECT_EQ(whole.wrong, 0u);
}

}  // namespace
}  // namespace websterd::test_support
