// websterd over real sockets: replies as the request handler gives them, byte for byte,
// whatever way the requests arrive; over-long requests; clients that close early; many
// clients at once.

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/server/service_server.h"

namespace websterd::test_support {
namespace {

const std::vector<std::string> kConversation = {
    "INDEX dictionary", "DEFINE apple", "DEFINE aple",  "DEFINE ap*",  "COMPLETE ban",
    "COMPLETE app",     "ENDINGS app",  "INDEX nosuch", "FETCH apple", "define  apple tree",
};

std::string Joined(const std::vector<std::string>& requests, std::string_view lineEnd) {
    std::string bytes;
    for (const std::string& request : requests) {
        bytes += request;
        bytes += lineEnd;
    }
    return bytes;
}

TEST_F(ServiceTest, SaysWhereItListens) {
    StartServer();
    EXPECT_EQ(server_->Stdout(), "listening on 127.0.0.1:" + std::to_string(port_) + "\n");
}

TEST_F(ServiceTest, AnswersEachRequestInTurnByteForByte) {
    StartServer();
    TestClient client(port_);
    ASSERT_TRUE(client.Connected());
    // Selecting an index answers the mark alone.
    ASSERT_TRUE(client.Send("INDEX dictionary\r\n"));
    EXPECT_EQ(client.ReadReplies(1), "\x80");
    ReferenceSession reference(*databases_);
    for (const std::string& request : kConversation) {
        SCOPED_TRACE(request);
        ASSERT_TRUE(client.Send(request + "\r\n"));
        EXPECT_EQ(client.ReadReplies(1), reference.Reply(request));
    }
}

TEST_F(ServiceTest, PipelinedRequestsAreAnsweredInOrder) {
    StartServer();
    for (const std::string_view lineEnd : {"\r\n", "\n"}) {
        TestClient client(port_);
        ASSERT_TRUE(client.Send(Joined(kConversation, lineEnd)));
        EXPECT_EQ(client.ReadReplies(static_cast<int>(kConversation.size())),
                  ExpectedReplies(kConversation));
    }
}

TEST_F(ServiceTest, RequestsSplitOverManyPacketsAreJoined) {
    StartServer();
    TestClient client(port_);
    const int on = 1;
    ::setsockopt(client.Socket(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    const std::vector<std::string> requests = {"DEFINE apple", "COMPLETE app", "DEFINE pear"};
    const std::string bytes = Joined(requests, "\r\n");
    for (const char byte : bytes) {
        ASSERT_TRUE(client.Send(std::string_view(&byte, 1)));
        std::this_thread::sleep_for(milliseconds(1));
    }
    EXPECT_EQ(client.ReadReplies(3), ExpectedReplies(requests));
}

TEST_F(ServiceTest, LongestRequestIsAnsweredAndOneByteMoreEndsTheConnection) {
    StartServer();
    const std::string longest = "DEFINE " + std::string(1024 - 7, 'a');
    {
        TestClient client(port_);
        ASSERT_TRUE(client.Send(longest + "\r\n" + "DEFINE pear\r\n"));
        EXPECT_EQ(client.ReadReplies(2), ExpectedReplies({longest, "DEFINE pear"}));
    }
    // Requests before the long one are still answered; nothing after it is.
    TestClient client(port_);
    ASSERT_TRUE(client.Send("DEFINE pear\r\n" + longest + "a\r\nDEFINE apple\r\n"));
    std::string bytes;
    EXPECT_TRUE(client.ReadUntilClosed(bytes));
    EXPECT_EQ(bytes, ExpectedReplies({"DEFINE pear"}) + "ERROR FATAL request too long\r\n\x80");
    client.Close();
    EXPECT_TRUE(server_->WaitForStderr("(request too long): 1 requests"));
}

// A client that sends far more than a line without a line end gets the error and then an
// orderly end, not a reset (which may throw the reply away), although the server reads no
// more of its requests. A reset does not come every time, so the case is run a few times.
TEST_F(ServiceTest, EndlessRequestGetsItsErrorBeforeAnOrderlyClose) {
    StartServer();
    for (int attempt = 0; attempt < 5; ++attempt) {
        SCOPED_TRACE(attempt);
        TestClient client(port_);
        std::thread sender([&client] {
            const std::string junk(64 * 1024, 'x');
            for (int i = 0; i < 16 && client.Send(junk); ++i) {
            }
        });
        std::string bytes;
        EXPECT_TRUE(client.ReadUntilClosed(bytes));
        sender.join();
        EXPECT_EQ(bytes, "ERROR FATAL request too long\r\n\x80");
    }
}

TEST_F(ServiceTest, ClientThatEndsItsSideGetsTheRepliesToWhatItSent) {
    StartServer();
    TestClient client(port_);
    ASSERT_TRUE(client.Send("DEFINE apple\r\nDEFINE pear\r\nDEFINE ban"));
    client.ShutdownWrite();
    std::string bytes;
    EXPECT_TRUE(client.ReadUntilClosed(bytes));
    // The unfinished request at the end is dropped.
    EXPECT_EQ(bytes, ExpectedReplies({"DEFINE apple", "DEFINE pear"}));
    EXPECT_TRUE(server_->WaitForStderr("(client closed mid-request): 2 requests"));
}

TEST_F(ServiceTest, ClientThatClosesMidRequestLeavesTheServerServing) {
    StartServer();
    for (int i = 0; i < 3; ++i) {
        TestClient early(port_);
        ASSERT_TRUE(early.Send("DEFINE app"));
        early.Close();
    }
    {
        TestClient resetting(port_);
        ASSERT_TRUE(resetting.Send("DEFINE apple\r\nDEFINE apple\r\nDEFINE ap"));
        const linger reset{1, 0};  // close with a reset in place of the orderly end
        ::setsockopt(resetting.Socket(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }
    TestClient client(port_);
    ASSERT_TRUE(client.Send("DEFINE pear\r\n"));
    EXPECT_EQ(client.ReadReplies(1), ExpectedReplies({"DEFINE pear"}));
    EXPECT_TRUE(server_->WaitForStderr("(client closed mid-request)"));
    EXPECT_TRUE(server_->WaitForStderr("(client reset)"));
}

TEST_F(ServiceTest, ManyClientsAtOnceEachGetTheirOwnReplies) {
    StartServer();
    constexpr int kClients = 64;
    constexpr int kRounds = 20;
    std::vector<std::string> received(kClients);
    std::vector<std::thread> threads;
    for (int i = 0; i < kClients; ++i) {
        threads.emplace_back([this, i, &received] {
            TestClient client(port_);
            // Each client asks its own thing, so a reply sent to the wrong client shows.
            const std::string request = i % 2 == 0 ? "DEFINE apple" : "COMPLETE ban";
            for (int round = 0; round < kRounds; ++round) {
                if (!client.Send(request + "\r\n" + request + "\n")) {
                    return;
                }
                received[i] += client.ReadReplies(2);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int i = 0; i < kClients; ++i) {
        const std::string request = i % 2 == 0 ? "DEFINE apple" : "COMPLETE ban";
        const std::vector<std::string> requests(2 * kRounds, request);
        EXPECT_EQ(received[i], ExpectedReplies(requests)) << "client " << i;
    }
}

}  // namespace
}  // namespace websterd::test_support
