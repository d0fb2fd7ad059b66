// Socket activation: websterd serves the listening sockets it is handed (LISTEN_FDS and
// LISTEN_PID, as systemd sets them) instead of binding its own, and refuses a descriptor that
// is not a listening socket.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/file_descriptor.h"
#include "tests/server/service_server.h"

namespace websterd::test_support {
namespace {

// A listening loopback socket on a free port, as a socket unit would hand it over.
class HandedOverSocket {
  public:
    HandedOverSocket() : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(socket_.Get(), reinterpret_cast<sockaddr*>(&address), length) == 0 &&
            ::listen(socket_.Get(), 16) == 0 &&
            ::getsockname(socket_.Get(), reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port_ = ntohs(address.sin_port);
        }
    }
    int Get() const { return socket_.Get(); }
    uint16_t Port() const { return port_; }

  private:
    base::FileDescriptor socket_;
    uint16_t port_ = 0;
};

Launch HandingOver(std::vector<int> sockets) {
    Launch launch;
    launch.handedOverSockets = std::move(sockets);
    return launch;
}

class ActivationTest : public ServiceTest {
  protected:
    // --listen names an address that is not this machine's: binding it would fail, so a
    // server that answers serves the sockets handed over.
    std::vector<std::string> Arguments(const std::string& threads) const {
        return {"--listen",  "192.0.2.1", "--port",  "7",
                "--threads", threads,     "--index", "dictionary=" + dictionaryBase_};
    }

    void ExpectServed(uint16_t port) {
        TestClient client(port);
        ASSERT_TRUE(client.Send("DEFINE pear\r\nDEFINE aple\r\n"));
        EXPECT_EQ(client.ReadReplies(2), ExpectedReplies({"DEFINE pear", "DEFINE aple"}));
    }
};

TEST_F(ActivationTest, ServesTheSocketHandedOver) {
    const HandedOverSocket socket;
    ASSERT_NE(socket.Port(), 0);
    server_ = std::make_unique<WebsterdProcess>(Arguments("3"), HandingOver({socket.Get()}));
    ASSERT_EQ(server_->WaitUntilListening(), socket.Port()) << server_->Stderr();
    EXPECT_EQ(server_->Stdout(), "listening on 127.0.0.1:" + std::to_string(socket.Port()) + "\n");
    // Several connections at once, so that every loop sharing the socket takes some.
    std::vector<std::unique_ptr<TestClient>> clients;
    for (int i = 0; i < 8; ++i) {
        clients.push_back(std::make_unique<TestClient>(socket.Port()));
        ASSERT_TRUE(clients.back()->Send("DEFINE apple\r\n"));
    }
    for (const std::unique_ptr<TestClient>& client : clients) {
        EXPECT_EQ(client->ReadReplies(1), ExpectedReplies({"DEFINE apple"}));
    }
}

// More sockets than loops: each socket still gets a loop of its own.
TEST_F(ActivationTest, ServesEverySocketHandedOverWithFewerThreads) {
    const HandedOverSocket first;
    const HandedOverSocket second;
    ASSERT_NE(first.Port(), 0);
    ASSERT_NE(second.Port(), 0);
    server_ =
        std::make_unique<WebsterdProcess>(Arguments("1"), HandingOver({first.Get(), second.Get()}));
    ASSERT_NE(server_->WaitUntilListening(), 0) << server_->Stderr();
    ExpectServed(first.Port());
    ExpectServed(second.Port());
    EXPECT_EQ(server_->Stdout(), "listening on 127.0.0.1:" + std::to_string(first.Port()) +
                                     "\nlistening on 127.0.0.1:" + std::to_string(second.Port()) +
                                     "\n");
}

TEST_F(ActivationTest, DescriptorThatIsNotAListeningSocketIsRefused) {
    const int unconnected = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const HandedOverSocket listening;
    WebsterdProcess server(Arguments("1"), HandingOver({listening.Get(), unconnected}));
    EXPECT_EQ(server.WaitForExit(), 1);
    EXPECT_EQ(server.Stdout(), "");
    EXPECT_EQ(server.Stderr(),
              "websterd: descriptor 4 handed over is not a listening stream socket\n");
    ::close(unconnected);
}

}  // namespace
}  // namespace websterd::test_support
