// Who websterd serves as: started as root it binds first, then becomes the --user it was given,
// and it refuses to serve as root without one. Run as root, the tests check the switch itself.

#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/server/service_server.h"

namespace websterd::test_support {
namespace {

// The "Uid:" or "Gid:" line of a process: real, effective, saved and file-system ids.
std::string StatusLine(int pid, const std::string& key) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(key)) {
            return line;
        }
    }
    return "";
}

// A port below 1024 that is free at the moment, or 0.
uint16_t FreePrivilegedPort() {
    for (uint16_t port = 990; port > 900; --port) {
        const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        const bool free = ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(probe);
        if (free) {
            return port;
        }
    }
    return 0;
}

// Started as given: no --user put first for root.
Launch AsGiven(const std::string& startAs = "") {
    Launch launch;
    launch.user = Launch::User::kAsGiven;
    launch.startAs = startAs;
    return launch;
}

class PrivilegesTest : public ServiceTest {
  protected:
    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "run as root to check how websterd gives root up";
        }
        ServiceTest::SetUp();
    }

    std::vector<std::string> Arguments(const std::string& port) const {
        return {"--port", port, "--threads", "2", "--index", "dictionary=" + dictionaryBase_};
    }
};

TEST_F(PrivilegesTest, RootWithoutUserIsRefused) {
    WebsterdProcess server(Arguments("0"), AsGiven());
    EXPECT_EQ(server.WaitForExit(), 1);
    EXPECT_EQ(server.Stdout(), "");
    EXPECT_EQ(server.Stderr(),
              "websterd: refusing to serve as root; name an unprivileged user with --user\n");
}

TEST_F(PrivilegesTest, UserThatIsRootOrUnknownIsRefused) {
    struct Case {
        const char* user;
        const char* error;
    };
    const Case cases[] = {
        {"root", "websterd: --user root is root; name an unprivileged user\n"},
        {"no-such-user-here", "websterd: unknown user no-such-user-here for --user\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        std::vector<std::string> arguments = Arguments("0");
        arguments.push_back(std::string("--user=") + c.user);
        WebsterdProcess server(arguments, AsGiven());
        EXPECT_EQ(server.WaitForExit(), 1);
        EXPECT_EQ(server.Stdout(), "");
        EXPECT_EQ(server.Stderr(), c.error);
    }
}

// The port needs root, which only binding it may use: the server then answers as nobody, with
// no way back, and its group list holds only nobody's.
TEST_F(PrivilegesTest, BindsAPrivilegedPortThenServesAsTheUser) {
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr) << "the system has no user nobody";
    const uint16_t port = FreePrivilegedPort();
    ASSERT_NE(port, 0) << "no port from 901 to 990 is free";

    server_ = std::make_unique<WebsterdProcess>(Arguments(std::to_string(port)));
    ASSERT_EQ(server_->WaitUntilListening(), port) << server_->Stderr();
    const std::string uid = std::to_string(nobody->pw_uid);
    const std::string gid = std::to_string(nobody->pw_gid);
    EXPECT_EQ(StatusLine(server_->Pid(), "Uid:"),
              "Uid:\t" + uid + "\t" + uid + "\t" + uid + "\t" + uid);
    EXPECT_EQ(StatusLine(server_->Pid(), "Gid:"),
              "Gid:\t" + gid + "\t" + gid + "\t" + gid + "\t" + gid);
    EXPECT_EQ(StatusLine(server_->Pid(), "Groups:").find(" 0"), std::string::npos);

    TestClient client(port);
    ASSERT_TRUE(client.Send("DEFINE apple\r\n"));
    EXPECT_EQ(client.ReadReplies(1), ExpectedReplies({"DEFINE apple"}));
}

// Started as anyone but root, websterd stays who it is: without --user, or with --user naming
// itself, it serves; naming another user it cannot become, it says so.
TEST_F(PrivilegesTest, AnyoneElseServesAsThemselves) {
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr) << "the system has no user nobody";
    const std::string uid = std::to_string(nobody->pw_uid);
    for (const char* user : {"", "--user=nobody"}) {
        SCOPED_TRACE(user);
        std::vector<std::string> arguments = Arguments("0");
        if (*user != '\0') {
            arguments.push_back(user);
        }
        WebsterdProcess server(arguments, AsGiven("nobody"));
        const uint16_t port = server.WaitUntilListening();
        ASSERT_NE(port, 0) << server.Stderr();
        EXPECT_EQ(StatusLine(server.Pid(), "Uid:"),
                  "Uid:\t" + uid + "\t" + uid + "\t" + uid + "\t" + uid);
        TestClient client(port);
        ASSERT_TRUE(client.Send("DEFINE apple\r\n"));
        EXPECT_EQ(client.ReadReplies(1), ExpectedReplies({"DEFINE apple"}));
    }

    ASSERT_NE(::getpwnam("daemon"), nullptr) << "the system has no user daemon";
    std::vector<std::string> arguments = Arguments("0");
    arguments.push_back("--user=daemon");
    WebsterdProcess server(arguments, AsGiven("nobody"));
    EXPECT_EQ(server.WaitForExit(), 1);
    EXPECT_EQ(server.Stderr(), "websterd: cannot switch to user daemon: only root can\n");
}

// The databases are read only after the switch: a file only root may read is not served.
TEST_F(PrivilegesTest, DatabasesAreReadAsTheUser) {
    ASSERT_EQ(::chmod((dictionaryBase_ + ".index").c_str(), 0600), 0);
    WebsterdProcess server(Arguments("0"));
    EXPECT_EQ(server.WaitForExit(), 1);
    EXPECT_NE(server.Stderr().find(dictionaryBase_ + ".index"), std::string::npos)
        << server.Stderr();
    EXPECT_NE(server.Stderr().find("Permission denied"), std::string::npos) << server.Stderr();
}

}  // namespace
}  // namespace websterd::test_support
