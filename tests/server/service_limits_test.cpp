// websterd's limits: a client that does not read its replies, the idle time-out and the
// maximum number of connections.

#include <fcntl.h>
#include <sys/socket.h>

#include <cstdio>
#include <optional>
#include <string>
#include <thread>

#include "tests/server/service_server.h"

namespace websterd::test_support {
namespace {

using Clock = std::chrono::steady_clock;

// Sends copies of request without blocking until the sockets between client and server are
// full, and returns how many whole copies went out; the last may have gone out in part.
size_t SendUntilStalled(TestClient& client, const std::string& request, size_t mostBytes) {
    ::fcntl(client.Socket(), F_SETFL, ::fcntl(client.Socket(), F_GETFL) | O_NONBLOCK);
    const std::string batch = [&] {
        std::string copies;
        while (copies.size() < 64 * 1024) {
            copies += request;
        }
        return copies;
    }();
    size_t sentBytes = 0;
    int stalls = 0;
    while (sentBytes < mostBytes && stalls < 20) {
        const size_t into = sentBytes % batch.size();
        const ssize_t sent =
            ::send(client.Socket(), batch.data() + into, batch.size() - into, MSG_NOSIGNAL);
        if (sent > 0) {
            sentBytes += static_cast<size_t>(sent);
            stalls = 0;
        } else {
            ++stalls;  // full for now; give the server a moment to read more, should it
            std::this_thread::sleep_for(milliseconds(10));
        }
    }
    ::fcntl(client.Socket(), F_SETFL, ::fcntl(client.Socket(), F_GETFL) & ~O_NONBLOCK);
    return sentBytes / request.size();
}

TEST_F(ServiceTest, ClientThatDoesNotReadIsNoLongerReadFromAndOthersAreServed) {
    StartServer();
    TestClient slow(port_, 4096);
    const std::string request = "DEFINE apple\r\n";
    constexpr size_t kMostBytes = 64u << 20;
    const size_t sent = SendUntilStalled(slow, request, kMostBytes);
    // Had the server gone on reading, and queueing replies, it would have taken it all.
    EXPECT_LT(sent * request.size(), kMostBytes / 2);

    TestClient other(port_);
    ASSERT_TRUE(other.Send("DEFINE pear\r\n"));
    EXPECT_EQ(other.ReadReplies(1), ExpectedReplies({"DEFINE pear"})) << server_->Stderr();

    // Once the client reads, every request it sent is answered, in order, none lost.
    const std::string one = ExpectedReplies({"DEFINE apple"});
    const std::string replies = slow.ReadReplies(static_cast<int>(sent), milliseconds(60000));
    ASSERT_EQ(replies.size(), sent * one.size());
    for (size_t at = 0; at < replies.size(); at += one.size()) {
        ASSERT_EQ(replies.compare(at, one.size(), one), 0) << "reply " << at / one.size();
    }
}

TEST_F(ServiceTest, IdleConnectionsAreClosedAndBusyOnesAreNot) {
    StartServer({"--idle-timeout", "0.3"});
    TestClient idle(port_);
    TestClient busy(port_);
    const Clock::time_point start = Clock::now();
    // The busy client asks something every 100 ms for twice the time-out.
    for (int i = 0; i < 6; ++i) {
        std::this_thread::sleep_for(milliseconds(100));
        ASSERT_TRUE(busy.Send("DEFINE pear\r\n"));
        ASSERT_EQ(busy.ReadReplies(1), ExpectedReplies({"DEFINE pear"})) << "round " << i;
    }
    std::string bytes;
    EXPECT_TRUE(idle.ReadUntilClosed(bytes, milliseconds(5000)));
    EXPECT_EQ(bytes, "");
    EXPECT_GE(Clock::now() - start, milliseconds(300));
    EXPECT_TRUE(server_->WaitForStderr("(idle time-out): 0 requests"));
}

// The bytes the kernel holds unsent or unacknowledged on the server's side of the one
// connection to port, as `ss` reads them; none when ss cannot be run or finds no connection.
std::optional<size_t> ServerSendQueue(uint16_t port) {
    const std::string command =
        "ss -tnH state established '( sport = :" + std::to_string(port) + " )' 2>/dev/null";
    FILE* const output = ::popen(command.c_str(), "r");
    if (output == nullptr) {
        return std::nullopt;
    }
    unsigned long receiveQueue = 0;
    unsigned long sendQueue = 0;
    const int read = std::fscanf(output, "%lu %lu", &receiveQueue, &sendQueue);
    ::pclose(output);
    return read == 2 ? std::optional<size_t>(sendQueue) : std::nullopt;
}

// A client that never reads holds a bounded amount of the server's kernel memory as well as of
// its own: the send buffer websterd asks for, not one the kernel grows to megabytes.
TEST_F(ServiceTest, ClientThatDoesNotReadHoldsABoundedSendQueue) {
    if (std::system("ss -V >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "ss (Debian package iproute2) is not installed";
    }
    StartServer();
    TestClient slow(port_, 4096);
    // Stalled once the server has stopped reading, which it does only when the kernel takes no
    // more of its replies: its send queue is then as full as it gets.
    SendUntilStalled(slow, "DEFINE apple\r\n", 64u << 20);
    const std::optional<size_t> queued = ServerSendQueue(port_);
    ASSERT_TRUE(queued) << "ss found no connection to port " << port_;
    EXPECT_GT(*queued, 0u);
    // websterd asks for 32 KiB, which the kernel doubles for its bookkeeping; the last send may
    // pass that by a little. Left to grow, the queue reached about 3 MB here.
    EXPECT_LE(*queued, size_t{128} << 10);
}

TEST_F(ServiceTest, ClientThatNeverReadsIsClosedWhenIdle) {
    StartServer({"--idle-timeout", "0.3"});
    TestClient slow(port_, 4096);
    SendUntilStalled(slow, "DEFINE apple\r\n", 64u << 20);
    EXPECT_TRUE(server_->WaitForStderr("(idle time-out)"));
}

// At the limit a newcomer is served: the connection idle longest is told why and closed.
TEST_F(ServiceTest, ConnectionOverTheMaximumTakesTheSlotOfTheOneIdleLongest) {
    StartServer({"--max-connections", "2"});
    TestClient first(port_);
    TestClient second(port_);
    for (TestClient* client : {&first, &second}) {
        ASSERT_TRUE(client->Send("DEFINE pear\r\n"));
        ASSERT_EQ(client->ReadReplies(1), ExpectedReplies({"DEFINE pear"}));
    }
    TestClient third(port_);
    ASSERT_TRUE(third.Send("DEFINE pear\r\n"));
    EXPECT_EQ(third.ReadReplies(1), ExpectedReplies({"DEFINE pear"}));
    std::string bytes;
    EXPECT_TRUE(first.ReadUntilClosed(bytes));
    EXPECT_EQ(bytes, "ERROR FATAL too many connections\r\n\x80");
    EXPECT_TRUE(server_->WaitForStderr("(closed to make room): 1 requests"));
    for (TestClient* client : {&second, &third}) {
        ASSERT_TRUE(client->Send("DEFINE apple\r\n"));
        EXPECT_EQ(client->ReadReplies(1), ExpectedReplies({"DEFINE apple"}));
    }
}

}  // namespace
}  // namespace websterd::test_support
