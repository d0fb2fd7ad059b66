// Connect and send never wait on a socket for more than the layer's limit: a host that never
// answers fails as a time-out through the usual report and pass, a request is sent whole or
// not at all, and one that cannot be sent whole ends the connection so that the next request
// starts on a line of its own.
//
// The send buffer is made small with the system's setsockopt, so this file uses the system's
// socket header and not the sockets layer's.

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/net/net_fixture.h"
#include "tests/support/hostile_server.h"
#include "tests/support/stand_in_server.h"

namespace lexidor::test_support {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kShortLimit{300};

// A request as long as a request line gets: the keyword and a 500-character word.
std::string LongRequest(char letter) {
    return "DEFINE " + std::string(500, letter) + "\r\n";
}

void ShrinkSendBuffer(int socket) {
    const int size = 4096;
    ASSERT_EQ(::setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &size, sizeof size), 0);
}

TEST(SocketWait, ConnectThatNeverEndsTimesOutAndThePassGoesOn) {
    FullAcceptQueue silent;
    StandInServer server;
    Client client(kShortLimit);
    client.settings.WriteServers(
        {{kLoopback, std::to_string(silent.Port())}, {kLoopback, std::to_string(server.Port())}});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.connection.SendRequest("DEFINE cat\r\n"), 1);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, kShortLimit);
    EXPECT_LT(waited, kShortLimit * 5);
    EXPECT_EQ(client.host.transcript, TryingLine(silent.Port()) +
                                          "Lexidor: could not connect to host 127.0.0.1\r\n"
                                          "\r\n (10060)\r\nAttempt to connect timed out\r\n"
                                          "Problem with server host 127.0.0.1\r\n"
                                          "webster server error: Connection timed out\r\n" +
                                          TryingLine(server.Port()) + ConnectedLine());
    EXPECT_TRUE(server.WaitForReceived(12));
    EXPECT_EQ(server.Received(), "DEFINE cat\r\n");
}

TEST(SocketWait, ShortSendIsFollowedByTheRestOnceTheServerReads) {
    SlowReader server;
    Client client;
    client.settings.WriteServers({{kLoopback, std::to_string(server.Port())}});
    client.connection.OpenServer();
    ASSERT_NE(client.connection.serverSocket(), -1);
    ShrinkSendBuffer(client.connection.serverSocket());
    client.host.transcript.clear();

    std::thread reader([&] {
        std::this_thread::sleep_for(milliseconds(300));
        server.StartReading();
    });
    std::string sent;
    for (int i = 0; i < 200; ++i) {
        const std::string request = LongRequest(static_cast<char>('a' + i % 26));
        EXPECT_EQ(client.connection.SendRequest(request.c_str()), 1) << "request " << i;
        sent += request;
    }
    reader.join();
    EXPECT_TRUE(server.WaitForReceived(sent, milliseconds(5000)));
    EXPECT_EQ(server.Received(), sent) << "every request whole, in order";
    EXPECT_EQ(client.host.transcript, "");
}

TEST(SocketWait, RequestThatCannotBeSentWholeEndsTheConnection) {
    SlowReader server;
    Client client(kShortLimit);
    client.settings.WriteServers({{kLoopback, std::to_string(server.Port())}});
    client.connection.OpenServer();
    ASSERT_NE(client.connection.serverSocket(), -1);
    ShrinkSendBuffer(client.connection.serverSocket());
    client.host.transcript.clear();

    std::string taken;  // the requests that the client counted as sent
    int result = 1;
    for (int i = 0; i < 2000 && result == 1; ++i) {
        const std::string request = LongRequest(static_cast<char>('a' + i % 26));
        result = client.connection.SendRequest(request.c_str());
        if (result == 1) {
            taken += request;
        }
    }
    ASSERT_EQ(result, 0) << "the server never reads, so some request cannot go";
    EXPECT_EQ(client.host.transcript, "Error sending to webster server: Connection timed out\r\n");
    EXPECT_EQ(client.connection.serverSocket(), -1);

    // What reached the server: the requests counted as sent, then at most a fragment of the
    // one that failed, and the close.
    server.StartReading();
    ASSERT_TRUE(server.WaitForReceived("<closed>", milliseconds(5000)));
    const std::string first = server.Received();
    ASSERT_GE(first.size(), taken.size() + 8);
    EXPECT_EQ(first.substr(0, taken.size()), taken);
    const std::string fragment = first.substr(taken.size(), first.size() - taken.size() - 8);
    EXPECT_EQ(fragment.find('\n'), std::string::npos) << "the failed request is not counted";

    // The next request opens a connection of its own and starts on a line of its own.
    client.host.transcript.clear();
    EXPECT_EQ(client.connection.SendRequest("DEFINE next\r\n"), 1);
    EXPECT_EQ(client.host.transcript, TryingLine(server.Port()) + ConnectedLine());
    EXPECT_TRUE(server.WaitForReceived("<closed>DEFINE next\r\n", milliseconds(5000)));
}

}  // namespace
}  // namespace lexidor::test_support
