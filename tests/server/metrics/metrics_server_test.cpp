// The metrics responder: what each request head is answered with, byte for byte, and the
// server over a real socket before clients that ask too much, too little or nothing.

#include "server/metrics/metrics_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "tests/server/service_fixture.h"

namespace websterd {
namespace {

using test_support::TestClient;

// Tests the metrics responder at two levels: MetricsReply as a function from request head to reply
// bytes, and MetricsServer on a loopback socket. Both render the same tiny page, so the expected
// replies built below serve for either. The socket tests rely on the server closing the connection
// after its answer, since the client reads until then.
const MetricsServer::Render kPage = [] { return std::string("m 1\n"); };

// The body is the status and a line feed, hence the size plus 1: "404 Not Found" is 13 bytes, so
// the length is 14. A header passed as extra must bring its own CR LF.
std::string ErrorReply(const std::string& status, const std::string& extra = {}) {
    return "HTTP/1.1 " + status +
           "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
           std::to_string(status.size() + 1) + "\r\nConnection: close\r\n" + extra + "\r\n" +
           status + "\n";
}

const std::string kPageReply =
    "HTTP/1.1 200 OK\r\nContent-Type: text/plain; version=0.0.4; charset=utf-8\r\n"
    "Content-Length: 4\r\nConnection: close\r\n\r\nm 1\n";

TEST(MetricsReplyTest, EachRequestHeadIsAnsweredAsItDeserves) {
    struct Case {
        const char* name;
        std::string head;
        std::string reply;
    };
    // The path has to match in full once the query is cut off, so /metricsx is not found while
    // /metrics?x=1 gets the page.
    const Case cases[] = {
        {"HTTP/1.1", "GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n", kPageReply},
        {"HTTP/1.0, bare line feeds", "GET /metrics HTTP/1.0\n\n", kPageReply},
        {"a query", "GET /metrics?x=1 HTTP/1.1\r\n\r\n", kPageReply},
        {"another path", "GET / HTTP/1.1\r\n\r\n", ErrorReply("404 Not Found")},
        {"a longer path", "GET /metricsx HTTP/1.1\r\n\r\n", ErrorReply("404 Not Found")},
        {"POST", "POST /metrics HTTP/1.1\r\n\r\n",
         ErrorReply("405 Method Not Allowed", "Allow: GET\r\n")},
        {"HTTP/2", "GET /metrics HTTP/2\r\n\r\n", ErrorReply("400 Bad Request")},
        {"no version", "GET /metrics\r\n\r\n", ErrorReply("400 Bad Request")},
        {"too many words", "GET /metrics HTTP/1.1 x\r\n\r\n", ErrorReply("400 Bad Request")},
        {"nothing", "\r\n\r\n", ErrorReply("400 Bad Request")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MetricsReply(c.head, kPage), c.reply);
    }
}

class MetricsServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        // Port 0 lets the system pick a free port, so test runs side by side do not collide.
        server_ = MetricsServer::Start("127.0.0.1", 0, kPage, error);
        ASSERT_TRUE(server_) << error;
        port_ = static_cast<uint16_t>(std::stoi(server_->Address().substr(10)));
    }

    std::string Ask(const std::string& bytes) const {
        TestClient client(port_);
        EXPECT_TRUE(client.Send(bytes));
        std::string reply;
        EXPECT_TRUE(client.ReadUntilClosed(reply));
        return reply;
    }

    std::unique_ptr<MetricsServer> server_;
    uint16_t port_ = 0;
};

// The request is split inside the path and before the empty line, so the server has to gather
// pieces until the head is complete.
TEST_F(MetricsServerTest, RequestInPiecesIsAnsweredAndTheConnectionClosed) {
    TestClient client(port_);
    ASSERT_TRUE(client.Send("GET /met"));
    ASSERT_TRUE(client.Send("rics HTTP/1.1\r\nHost: x\r\n"));
    ASSERT_TRUE(client.Send("\r\n"));
    std::string reply;
    EXPECT_TRUE(client.ReadUntilClosed(reply));
    EXPECT_EQ(reply, kPageReply);
}

TEST_F(MetricsServerTest, RequestPastTheBoundIsRefused) {
    // The filler alone reaches the bound and no empty line follows, so the refusal has to come
    // from the size of an unfinished head.
    const std::string huge =
        "GET /metrics HTTP/1.1\r\nX: " + std::string(MetricsServer::kMaxRequestBytes, 'a');
    EXPECT_EQ(Ask(huge), ErrorReply("431 Request Header Fields Too Large"));
}

// Clients past the cap that never ask push out the oldest, so a scraper is still answered.
TEST_F(MetricsServerTest, SilentClientsCannotKeepTheScraperOut) {
    std::vector<std::unique_ptr<TestClient>> silent;
    // Twice the cap, so the first client is well among those that have to go.
    for (size_t i = 0; i < 2 * MetricsServer::kMaxClients; ++i) {
        silent.push_back(std::make_unique<TestClient>(port_));
        ASSERT_TRUE(silent.back()->Connected());
    }
    EXPECT_EQ(Ask("GET /metrics HTTP/1.1\r\n\r\n"), kPageReply);
    // The first ones were closed to make room.
    std::string bytes;
    EXPECT_TRUE(silent.front()->ReadUntilClosed(bytes));
    // Pushed out without a reply: the connection just ends.
    EXPECT_EQ(bytes, "");
}

// A host name is not looked up; Start returns nothing and puts the reason in error.
TEST(MetricsServerStartTest, AnAddressThatIsNotNumericIsRefused) {
    std::string error;
    EXPECT_FALSE(MetricsServer::Start("localhost", 0, kPage, error));
    EXPECT_EQ(error, "the metrics address localhost is not a numeric IPv4 or IPv6 address");
}

}  // namespace
}  // namespace websterd
