// websterd's metrics page over real sockets: what the loops counted, summed, as an HTTP
// scraper sees it, and accepted by Prometheus's own checker when it is installed.

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/server/metrics_page.h"
#include "tests/server/service_server.h"

namespace websterd::test_support {
namespace {

// Sends a known set of requests and checks that the metrics page shows exactly the totals they
// should leave. SetUp starts a server whose DICT and metrics ports the system picks, and reads
// both from its stdout. A test first waits until its replies, closed connections and any reload
// are done, then takes the page with Scrape, compares the samples and last hands the page to
// promtool. The totals can be exact because SetUp runs for each test, so the counters of one
// server never include another test's requests.
class MetricsTest : public ServiceTest {
  protected:
    void SetUp() override {
        ServiceTest::SetUp();
        StartServer({"--metrics=0", "--dict-port=0"});
        dictPort_ = server_->WaitForPortLine("listening for DICT on ");
        ASSERT_NE(dictPort_, 0) << server_->Stdout();
        metricsPort_ = server_->WaitForPortLine("metrics on ");  // after the listening lines
        ASSERT_NE(metricsPort_, 0) << server_->Stdout();
    }

    // The page's body.
    std::string Scrape() const { return ScrapeMetrics(metricsPort_); }

    // The leading newline matches the sample at the start of a line and not the family's # HELP or
    // # TYPE line, where the name follows other text. A missing sample is recorded as a failure
    // and read as 0, since EXPECT does not leave the function. stoull stops at the first character
    // after the digits.
    static uint64_t KeptReplyBytes(const std::string& page) {
        const std::string held = "\nwebsterd_reply_cache_bytes ";
        const size_t at = page.find(held);
        EXPECT_NE(at, std::string::npos) << page;
        return at == std::string::npos ? 0 : std::stoull(page.substr(at + held.size()));
    }

    // Prometheus's own checker, when it is installed.
    void ExpectPromtoolAccepts(const std::string& page) const {
        // command -v exits non-zero when the program is not found. GTEST_SKIP returns from this
        // helper only, though it marks the whole test as skipped, so the tests call the helper
        // last, after their own checks.
        if (std::system("command -v promtool >/dev/null 2>&1") != 0) {
            GTEST_SKIP() << "promtool is not installed: the page is not checked by it";
        }
        const std::string file = (directory_.Path() / "metrics.txt").string();
        // The temporary stream is flushed and closed by the end of the statement, before the shell
        // opens the file for promtool.
        std::ofstream(file) << page;
        EXPECT_EQ(std::system(("promtool check metrics < " + file + " 2>&1").c_str()), 0) << page;
    }

    uint16_t dictPort_ = 0;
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
    // All six requests go out together; reading six replies makes sure that they have been handled
    // before any page is taken.
    ASSERT_TRUE(client.Send(sent));
    ASSERT_EQ(client.ReadReplies(static_cast<int>(requests.size())), ExpectedReplies(requests));
    {
        // A connection without a request still counts as accepted and as closed by its client.
        // With client left open, that gives 2 accepted, 1 closed and 1 open.
        TestClient closed(port_);
        closed.Close();
    }
    ASSERT_TRUE(server_->WaitForStderr("closed (client closed)"));
    EXPECT_GT(KeptReplyBytes(Scrape()), 0u) << "apple's reply is kept";
    server_->Signal(SIGHUP);
    ASSERT_TRUE(server_->WaitForStderr("reloaded the databases on SIGHUP"));

    const std::string page = Scrape();
    // apple misses twice and then hits, and zebra misses, which makes 1 hit and 3 misses; COMPLETE
    // and INDEX add to neither. The reload must leave these counters standing. Each text ends in a
    // newline, so that a 1 does not match a 10.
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
    ExpectPromtoolAccepts(page);
}

// Each DICT command is counted by its name and the class of its reply's status, beside the
// webster requests in the same families; a DICT DEFINE finds and misses kept replies as a
// webster one does (apple's reply is kept when it is asked again, and found the third time).
TEST_F(MetricsTest, DictRequestsAreCountedByCommandAndResult) {
    TestClient webster(port_);
    ASSERT_TRUE(webster.Send("DEFINE pear\r\n"));
    ASSERT_EQ(webster.ReadReplies(1), ExpectedReplies({"DEFINE pear"}));
    TestClient dict(dictPort_);
    ASSERT_TRUE(
        dict.Send("DEFINE dictionary apple\r\n"
                  "DEFINE dictionary apple\r\n"
                  "DEFINE dictionary apple\r\n"
                  "DEFINE * zebra\r\n"
                  "DEFINE nowhere apple\r\n"
                  "MATCH dictionary prefix app\r\n"
                  "MATCH dictionary nosuch app\r\n"
                  "SHOW DB\r\n"
                  "FROB\r\n"
                  "AUTH user secret\r\n"
                  "QUIT\r\n"));
    std::string conversation;
    // QUIT makes the server close, so reading to the end means that all eleven commands were
    // handled before the page is taken.
    ASSERT_TRUE(dict.ReadUntilClosed(conversation));
    ASSERT_TRUE(conversation.ends_with("221 closing connection\r\n")) << conversation;

    const std::string page = Scrape();
    const std::string family = "websterd_requests_total{protocol=";
    // The whole list is compared, in order, so an extra sample fails the test as a missing one
    // does. The dict counts add up to 11, the number of commands sent, with FROB counted as
    // unknown.
    EXPECT_EQ(SamplesOf(page, "websterd_requests_total"),
              (std::vector<std::string>{
                  family + R"("webster",request="define",reply="definition"} 1)",
                  family + R"("dict",request="define",reply="found"} 3)",
                  family + R"("dict",request="define",reply="no_match"} 1)",
                  family + R"("dict",request="define",reply="no_database"} 1)",
                  family + R"("dict",request="match",reply="found"} 1)",
                  family + R"("dict",request="match",reply="no_strategy"} 1)",
                  family + R"("dict",request="show_db",reply="ok"} 1)",
                  family + R"("dict",request="quit",reply="ok"} 1)",
                  family + R"("dict",request="auth",reply="not_implemented"} 1)",
                  family + R"("dict",request="unknown",reply="syntax"} 1)",
              }))
        << page;
    // Both protocols share the kept-reply counters: pear misses once, apple misses twice and then
    // hits, and zebra misses, which makes 4 misses and 1 hit. The DEFINE on the database nowhere
    // adds to neither.
    for (const char* line : {
             "websterd_request_duration_seconds_count{protocol=\"webster\"} 1\n",
             "websterd_request_duration_seconds_count{protocol=\"dict\"} 11\n",
             "websterd_reply_cache_hits_total 1\n",
             "websterd_reply_cache_misses_total 4\n",
         }) {
        EXPECT_NE(page.find(line), std::string::npos) << line << "in\n" << page;
    }
    ExpectPromtoolAccepts(page);
}

}  // namespace
}  // namespace websterd::test_support
