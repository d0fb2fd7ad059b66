// One connection attempt, ConnectToHost: the lookups it makes or leaves out, and the exact
// report of each way it can fail.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "base/file_descriptor.h"
#include "net/wsock.h"
#include "tests/net/net_fixture.h"
#include "tests/support/stand_in_server.h"

namespace lexidor::test_support {
namespace {

class ConnectToHost : public ::testing::Test {
  protected:
    wsock::SOCKET Attempt(const char* host, uint16_t port, const char* service = "webster") {
        return client.connection.ConnectToHost(host, port, service);
    }

    Client client;
};

TEST_F(ConnectToHost, DottedAddressConnectsAndWritesNothing) {
    StandInServer server;
    const wsock::SOCKET s = Attempt(kLoopback, server.Port());
    ASSERT_GE(s, 0);
    EXPECT_EQ(client.host.transcript, "");
    EXPECT_EQ(client.host.Changes(), std::vector<HostEvent>{});
    EXPECT_EQ(client.connection.serverSocket(), -1) << "the attempt alone does not set it";
    client.sockets.layer.closesocket(s);
    EXPECT_TRUE(server.WaitForClosed(1));
    EXPECT_EQ(server.Accepted(), 1);
}

TEST_F(ConnectToHost, HostNameIsLookedUp) {
    StandInServer server;
    const wsock::SOCKET s = Attempt("localhost", server.Port());
    ASSERT_GE(s, 0);
    EXPECT_EQ(client.host.transcript, "");
    client.sockets.layer.closesocket(s);
}

TEST_F(ConnectToHost, RefusedConnectIsReportedWithItsCode) {
    RefusingPort refusing;
    EXPECT_EQ(Attempt(kLoopback, refusing.Port()), -1);
    EXPECT_EQ(client.host.transcript, RefusedConnectReport());
    EXPECT_EQ(client.host.pieces,
              (std::vector<std::string>{"Lexidor: could not connect to host 127.0.0.1\r\n", "\r\n",
                                        " (10061)\r\n", "The attempt to connect was refused\r\n"}));
}

TEST_F(ConnectToHost, UnknownHost) {
    EXPECT_EQ(Attempt("no-such-host.invalid", 2627), -1);
    EXPECT_EQ(client.host.transcript,
              "\r\nLexidor: no-such-host.invalid: unknown host (11001)\r\nunknown error\r\n");
}

// The record of the last host-name lookup stays until the next one, so it shows whether an
// attempt made one.
TEST_F(ConnectToHost, DottedAddressMakesNoNameLookup) {
    StandInServer server;
    const wsock::hostent* lastLookup = client.sockets.layer.gethostbyname("localhost");
    ASSERT_NE(lastLookup, nullptr);
    const wsock::SOCKET s = Attempt(kLoopback, server.Port());
    ASSERT_GE(s, 0);
    EXPECT_STREQ(lastLookup->h_name, "localhost");
    client.sockets.layer.closesocket(s);
}

TEST_F(ConnectToHost, BroadcastAddressGoesThroughTheNameLookup) {
    // inet_addr cannot tell it from a failure; the name lookup knows it, and the connect to it
    // is what fails, not the lookup.
    const wsock::hostent* lastLookup = client.sockets.layer.gethostbyname("localhost");
    ASSERT_NE(lastLookup, nullptr);
    EXPECT_EQ(Attempt("255.255.255.255", 2627), -1);
    EXPECT_STREQ(lastLookup->h_name, "255.255.255.255");
    EXPECT_TRUE(client.host.transcript.starts_with(
        "Lexidor: could not connect to host 255.255.255.255\r\n\r\n (1"))
        << client.host.transcript;
}

TEST_F(ConnectToHost, LongestAddressIsWrittenWhole) {
    const std::string address(511, 'a');
    EXPECT_EQ(Attempt(address.c_str(), 2627), -1);
    EXPECT_EQ(client.host.transcript,
              "\r\nLexidor: " + address + ": unknown host (11001)\r\nunknown error\r\n");
}

TEST_F(ConnectToHost, AddressIsTextNotAFormat) {
    EXPECT_EQ(Attempt("%s%n%d.invalid", 2627), -1);
    EXPECT_EQ(client.host.transcript,
              "\r\nLexidor: %s%n%d.invalid: unknown host (11001)\r\nunknown error\r\n");
}

// Every descriptor in use, so that the socket cannot be made.
class DescriptorsExhausted {
  public:
    DescriptorsExhausted() {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit low = saved_;
        low.rlim_cur = 256;
        ::setrlimit(RLIMIT_NOFILE, &low);
        for (base::FileDescriptor copy(::dup(0)); copy.Valid(); copy.Reset(::dup(0))) {
            held_.push_back(std::move(copy));
        }
    }
    // The limit comes back first; the held descriptors close after, as the object goes.
    ~DescriptorsExhausted() { ::setrlimit(RLIMIT_NOFILE, &saved_); }

  private:
    rlimit saved_{};
    std::vector<base::FileDescriptor> held_;
};

TEST_F(ConnectToHost, NoDescriptorLeftForTheSocket) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer runtime needs free descriptors of its own for its checks";
#endif
    {
        DescriptorsExhausted exhausted;
        EXPECT_EQ(Attempt(kLoopback, 2627), -1);
    }
    EXPECT_EQ(
        client.host.transcript,
        "\r\nLexidor: could not get socket (10024)\r\nNo more file descriptors are available\r\n");
}

TEST_F(ConnectToHost, NoSocketBeforeTheSocketsLayerIsStarted) {
    // A dotted address and a port need no lookup, so the socket is the first call to fail.
    client.sockets.layer.WSACleanup();
    EXPECT_EQ(Attempt(kLoopback, 2627), -1);
    wsock::WSADATA data;
    client.sockets.layer.WSAStartup(0x0101, &data);
    EXPECT_EQ(client.host.transcript,
              "\r\nLexidor: could not get socket (10093)\r\n"
              "A successful WSAStartup() was not called\r\n");
}

}  // namespace
}  // namespace lexidor::test_support
