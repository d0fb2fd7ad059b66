// websterd's metrics page over real sockets: what the loops counted, summed, as an HTTP
// scraper sees it, and accepted by Prometheus's own checker when it is installed.

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "tests/server/service_server.h"

namespace websterd::test_support {
namespace {

class MetricsTest : public ServiceTest {
  protected:
    void SetUp() override {
        ServiceTest::SetUp();
        StartServer({"--metrics=0"});
        const std::string marker = "metrics on 127.0.0.1:";
        for (int tries = 0; tries < 1000 && server_->Stdout().find(marker) == std::string::npos;
             ++tries) {
            std::this_thread::sleep_for(milliseconds(5));  // printed with the listening line
        }
        const std::string out = server_->Stdout();
        const size_t at = out.find(marker);
        ASSERT_NE(at, std::string::npos) << out;
        metricsPort_ = static_cast<uint16_t>(std::stoi(out.substr(at + marker.size())));
    }

    // The page's body.
    std::string Scrape() const {
        TestClient client(metricsPort_);
        EXPECT_TRUE(client.Send("GET /metrics HTTP/1.1\r\nHost: websterd\r\n\r\n"));
        std::string reply;
        EXPECT_TRUE(client.ReadUntilClosed(reply));
        const size_t body = reply.find("\r\n\r\n");
        EXPECT_TRUE(reply.starts_with("HTTP/1.1 200 OK\r\n")) << reply;
        return body == std::string::npos ? std::string() : reply.substr(body + 4);
    }

    static uint64_t KeptReplyBytes(const std::string& page) {
        const std::string held = "\nwebsterd_reply_cache_bytes ";
        const size_t at = page.find(held);
        EXPECT_NE(at, std::string::npos) << page;
        return at == std::string::npos ? 0 : std::stoull(page.substr(at + held.size()));
    }

    uint16_t metricsPort_ = 0;
};

TEST_F(MetricsTest, PageCountsRequestsConnectionsKeptRepliesAndReloads) {
    // apple's reply is kept when it is asked again, and found the third time.
    const std::vector<std::string> requests = {"DEFINE apple", "DEFINE apple", "DEFINE apple",
                                               "DEFINE zebra", "COMPLETE app", "INDEX nowhere"};
    TestClient client(port_);
    std::string sent;
    for (const std::string& request : requests) {
        sent += request + "\r\n";
    }
    ASSERT_TRUE(client.Send(sent));
    ASSERT_EQ(client.ReadReplies(static_cast<int>(requests.size())), ExpectedReplies(requests));
    {
        TestClient closed(port_);
        closed.Close();
    }
    ASSERT_TRUE(server_->WaitForStderr("closed (client closed)"));
    EXPECT_GT(KeptReplyBytes(Scrape()), 0u) << "apple's reply is kept";
    server_->Signal(SIGHUP);
    ASSERT_TRUE(server_->WaitForStderr("reloaded the databases on SIGHUP"));

    const std::string page = Scrape();
    for (const char* line : {
             "websterd_requests_total{protocol=\"webster\",request=\"define\",reply=\"definition\"}"
             " "
             "3\n",
             "websterd_requests_total{protocol=\"webster\",request=\"define\",reply=\"spelling\"} "
             "1\n",
             "websterd_requests_total{protocol=\"webster\",request=\"complete\",reply="
             "\"completion\"} 1\n",
             "websterd_requests_total{protocol=\"webster\",request=\"index\",reply=\"error\"} 1\n",
             "websterd_request_duration_seconds_count{protocol=\"webster\"} 6\n",
             "websterd_connections_open 1\n",
             "websterd_connections_accepted_total 2\n",
             "websterd_connections_closed_total{reason=\"client_closed\"} 1\n",
             "websterd_connections_closed_total{reason=\"closed_to_make_room\"} 0\n",
             "websterd_reply_cache_hits_total 1\n",
             "websterd_reply_cache_misses_total 3\n",
             "websterd_reloads_total{result=\"succeeded\"} 1\n",
             "websterd_reloads_total{result=\"failed\"} 0\n",
             "websterd_databases_served 1\n",
             "websterd_database_up{database=\"dictionary\",source=\"local\"} 1\n",
         }) {
        EXPECT_NE(page.find(line), std::string::npos) << line << "in\n" << page;
    }

    EXPECT_EQ(KeptReplyBytes(page), 0u) << "the reloaded databases keep none yet";

    if (std::system("command -v promtool >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "promtool is not installed: the page is not checked by it";
    }
    const std::string file = (directory_.Path() / "metrics.txt").string();
    std::ofstream(file) << page;
    EXPECT_EQ(std::system(("promtool check metrics < " + file + " 2>&1").c_str()), 0) << page;
}

}  // namespace
}  // namespace websterd::test_support
