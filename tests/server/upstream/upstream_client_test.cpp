// The upstream client against stand-in DICT servers: CLIENT once and pipelined requests over a
// persistent connection, every kind of misbehaviour ending in a failure that names the host
// and the cause, the back-off that spares a dead host, the next host tried, and a restart of
// the upstream survived.
#include "server/upstream/upstream_client.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/server/upstream/stand_in_upstream.h"
#include "tests/server/upstream/upstream_results.h"
#include "tests/support/hostile_server.h"
#include "tests/support/stand_in_server.h"

namespace websterd {
namespace {

using test_support::StandInUpstream;
using test_support::UpstreamAnswer;
using test_support::UpstreamResults;
using Then = UpstreamAnswer::Then;

// The word is cut from the line at byte 10, the length of "DEFINE wn ", so "DEFINE wn first" is
// answered with a 151 line for "first". That echo lets a test tell which request a reply belongs
// to. A line shorter than ten bytes would make substr throw, so use this script only with CLIENT
// and DEFINE requests on a two-letter database.
UpstreamAnswer Answering(std::string_view line) {
    if (line.starts_with("CLIENT")) {
        return {"250 ok\r\n"};
    }
    return {"150 1 found\r\n151 \"" + std::string(line.substr(10)) +
            "\" wn \"WordNet\"\r\ntext\r\n.\r\n250 ok\r\n"};
}

// Answers CLIENT, and every other line as then says, with bytes.
StandInUpstream::Script Every(Then then, std::string bytes = {}) {
    return [then, bytes](std::string_view line) -> UpstreamAnswer {
        // CLIENT gets a proper answer in every case, so the misbehaviour falls on the reply to the
        // request under test and not on the opening exchange.
        if (line.starts_with("CLIENT")) {
            return {"250 ok\r\n"};
        }
        return {bytes, then};
    };
}

// The messages checked below depend on these numbers: one hour of back-off appears as "3600 s" and
// outlasts any test, and 64 * 1024 appears as "reply over 65536 bytes". With one connection per
// host, counts of accepted connections are exact. The connect and first-line limits are well under
// the whole-reply limit, so a test can tell which of them ran out.
UpstreamSettings QuickSettings() {
    UpstreamSettings settings;
    settings.connectTimeout = std::chrono::milliseconds(300);
    settings.firstLineTimeout = std::chrono::milliseconds(300);
    settings.wholeReplyTimeout = std::chrono::milliseconds(2000);
    settings.backOff = std::chrono::hours(1);
    settings.connectionsPerHost = 1;
    settings.replyLimits.maxBytes = 64 * 1024;
    return settings;
}

// For the tests in which nothing is to time out: a test held up on a loaded machine must not
// turn a slow reply into a failure.
UpstreamSettings PatientSettings() {
    // Only the three time-outs change; the single connection, the hour of back-off and the size
    // limit still hold. Sixty seconds is longer than the 30 s that UpstreamResults::WaitFor waits,
    // so a reply that never comes shows as a missing result and not as a time-out.
    UpstreamSettings settings = QuickSettings();
    settings.connectTimeout = settings.firstLineTimeout = settings.wholeReplyTimeout =
        std::chrono::seconds(60);
    return settings;
}

std::vector<UpstreamHost> Local(uint16_t port) {
    return {{"127.0.0.1", port}};
}

// For a found word the statuses are 150, 151 and 250, so index 1 is the 151 line without its code,
// such as "\"first\" wn \"WordNet\"". A failure is turned into text as well, so a failed
// comparison prints its cause. A reply with a single status, such as 552, would make at(1) throw.
std::string Definition(const UpstreamResult& result) {
    return result.reply ? result.reply->statuses.at(1).text : "failed: " + result.failure;
}

// Only the first reply is held. A client that waited for each reply before sending the next
// request would never get past one DEFINE, and the wait for three would fail.
TEST(UpstreamClient, SendsClientOnceAndPipelinesOverOneConnection) {
    StandInUpstream upstream([](std::string_view line) {
        UpstreamAnswer answer = Answering(line);
        if (line == "DEFINE wn first") {
            answer.then = Then::kHeld;
        }
        return answer;
    });
    UpstreamClient client(PatientSettings());
    UpstreamResults results;
    for (const char* word : {"first", "second", "third"}) {
        client.Ask(Local(upstream.Port()), std::string("DEFINE wn ") + word, results.Collector());
    }
    // All three are sent while the first reply is held back.
    ASSERT_TRUE(upstream.WaitForCount("DEFINE", 3));
    // The release must come after the wait for three DEFINE lines; released earlier, the replies
    // could come one by one and pipelining would not be shown.
    upstream.Release();
    const auto answered = results.WaitFor(3);
    ASSERT_EQ(answered.size(), 3u);
    // Results are stored in the order they arrive, so these three lines also check that each
    // pipelined reply is paired with the request sent in that place.
    EXPECT_EQ(Definition(answered[0]), "\"first\" wn \"WordNet\"");
    EXPECT_EQ(Definition(answered[1]), "\"second\" wn \"WordNet\"");
    EXPECT_EQ(Definition(answered[2]), "\"third\" wn \"WordNet\"");
    // The body has its CR LF turned into a plain newline, and the lone "." that ends it on the
    // wire is not part of it.
    EXPECT_EQ(answered[0].reply->statuses[1].body, "text\n");

    // This request is made when nothing is outstanding, so it shows that an idle connection is
    // used again: still one CLIENT line and one accepted connection after four requests.
    client.Ask(Local(upstream.Port()), "DEFINE wn fourth", results.Collector());
    EXPECT_EQ(Definition(results.WaitFor(4).at(3)), "\"fourth\" wn \"WordNet\"");
    EXPECT_EQ(upstream.Count("CLIENT"), 1);
    EXPECT_EQ(upstream.Count("CLIENT websterd"), 1);
    EXPECT_EQ(upstream.Accepted(), 1);
}

// While the reply is held the result count must stay at zero, which rules out an early failure.
// The 552 that follows is a whole reply of one status, so it arrives as a reply and not as a
// failure, although nothing was matched.
TEST(UpstreamClient, ASlowReplyWithinTheTimeOutsIsAnswered) {
    StandInUpstream upstream(Every(Then::kHeld, "552 no match\r\n"));
    UpstreamClient client(PatientSettings());
    UpstreamResults results;
    client.Ask(Local(upstream.Port()), "MATCH wn prefix x", results.Collector());
    ASSERT_TRUE(upstream.WaitForCount("MATCH", 1));
    EXPECT_EQ(results.Count(), 0u);
    upstream.Release();
    const auto answered = results.WaitFor(1);
    ASSERT_TRUE(answered.at(0).reply) << answered.at(0).failure;
    EXPECT_EQ(answered.at(0).reply->FinalCode(), 552);
}

struct MisbehaviourCase {
    const char* name;
    StandInUpstream::Script script;
    std::string banner;
    std::string cause;  // what the failure says after "127.0.0.1:PORT: "
};

class UpstreamMisbehaviourTest : public ::testing::TestWithParam<MisbehaviourCase> {};

// The failure is compared whole, address and cause together, so any change to the wording in the
// client has to be made in the table below too.
TEST_P(UpstreamMisbehaviourTest, FailsNamingHostAndCause) {
    const MisbehaviourCase& testCase = GetParam();
    StandInUpstream upstream(testCase.script, testCase.banner);
    UpstreamClient client(QuickSettings());
    UpstreamResults results;
    client.Ask(Local(upstream.Port()), "DEFINE wn word", results.Collector());
    const auto answered = results.WaitFor(1);
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_FALSE(answered[0].reply);
    EXPECT_EQ(answered[0].failure,
              "127.0.0.1:" + std::to_string(upstream.Port()) + ": " + testCase.cause);
}

// Which limit ends a case depends on what has arrived. Silent sends nothing after the request, so
// the 300 ms first-line limit gives "no reply in time"; StopsMidReply has sent its first line, so
// the 2000 ms whole-reply limit gives "reply not whole in time". The three banner cases fail
// before any request is answered, which is why their scripts don't matter.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpstreamMisbehaviourTest,
    ::testing::Values(
        MisbehaviourCase{"Silent", Every(Then::kSilent), std::string(StandInUpstream::kBanner),
                         "no reply in time"},
        MisbehaviourCase{"StopsMidReply",
                         Every(Then::kStayOpen, "150 1 found\r\n151 \"w\" wn\r\nte"),
                         std::string(StandInUpstream::kBanner), "reply not whole in time"},
        MisbehaviourCase{"ResetMidReply", Every(Then::kReset, "150 1 found\r\n151 \"w\" wn\r\nte"),
                         std::string(StandInUpstream::kBanner),
                         "receive: Connection reset by peer"},
        MisbehaviourCase{"ClosesMidReply", Every(Then::kClose, "150 1 found\r\n151 \"w\" wn\r\n"),
                         std::string(StandInUpstream::kBanner), "closed the connection"},
        MisbehaviourCase{"ClosesBeforeReplying", Every(Then::kClose),
                         std::string(StandInUpstream::kBanner), "closed the connection"},
        MisbehaviourCase{"EndlessReply", Every(Then::kEndless, "150 1 found\r\n151 \"w\" wn\r\n"),
                         std::string(StandInUpstream::kBanner), "reply over 65536 bytes"},
        MisbehaviourCase{"Garbage", Every(Then::kStayOpen, "<html>hello</html>\r\n"),
                         std::string(StandInUpstream::kBanner), "not a DICT status line"},
        MisbehaviourCase{"RefusingBanner", Every(Then::kStayOpen), "530 access denied\r\n",
                         "refused the connection: 530 access denied"},
        MisbehaviourCase{"NoBanner", Every(Then::kStayOpen), "", "no banner in time"},
        MisbehaviourCase{"GarbageBanner", Every(Then::kStayOpen), "SSH-2.0-OpenSSH\r\n",
                         "not a DICT status line"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UpstreamClient, AClosedPortFailsAtOnce) {
    const lexidor::test_support::RefusingPort refusing;
    UpstreamClient client(QuickSettings());
    UpstreamResults results;
    client.Ask(Local(refusing.Port()), "DEFINE wn word", results.Collector());
    EXPECT_EQ(results.WaitFor(1).at(0).failure,
              "127.0.0.1:" + std::to_string(refusing.Port()) + ": connect: Connection refused");
}

// All twenty requests must be asked within the 300 ms that the one connect takes. They then share
// its failure, and each gets the plain "connect timed out"; a request asked after it would get the
// back-off message instead.
TEST(UpstreamClient, AHostThatNeverAcceptsCostsOneConnectTimeOutForAllItsWaitingRequests) {
    const lexidor::test_support::FullAcceptQueue neverAccepting;
    UpstreamClient client(QuickSettings());
    UpstreamResults results;
    for (int request = 0; request < 20; ++request) {
        client.Ask(Local(neverAccepting.Port()), "DEFINE wn word", results.Collector());
    }
    const auto answered = results.WaitFor(20);
    ASSERT_EQ(answered.size(), 20u);
    const std::string host = "127.0.0.1:" + std::to_string(neverAccepting.Port());
    for (const auto& result : answered) {
        // One connect timed out; every request waiting for it was told so at once.
        EXPECT_EQ(result.failure, host + ": connect timed out");
    }
    // The twenty-first request comes after the failure, so it meets the back-off. Its message
    // gives the period in seconds and repeats the cause that started it.
    client.Ask(Local(neverAccepting.Port()), "DEFINE wn word", results.Collector());
    EXPECT_EQ(results.WaitFor(21).at(20).failure,
              host + ": not tried for 3600 s after failing (connect timed out)");
}

// The first connect gives up at 300 ms and the second would do so at 600 ms, but the request's own
// limit of 500 ms falls between them. The limit therefore runs across hosts and does not start
// again at each, and the failure names the second host, where the request was when time ran out.
TEST(UpstreamClient, ARequestFailsAtTheWholeReplyTimeOutWhateverHostItHasComeTo) {
    const lexidor::test_support::FullAcceptQueue first;
    const lexidor::test_support::FullAcceptQueue second;
    UpstreamSettings settings = QuickSettings();
    settings.wholeReplyTimeout = std::chrono::milliseconds(500);  // between one connect and two
    UpstreamClient client(settings);
    UpstreamResults results;
    client.Ask({{"127.0.0.1", first.Port()}, {"127.0.0.1", second.Port()}}, "DEFINE wn word",
               results.Collector());
    EXPECT_EQ(results.WaitFor(1).at(0).failure,
              "127.0.0.1:" + std::to_string(second.Port()) + ": no reply in time");
}

TEST(UpstreamClient, ADeadHostIsSkippedForTheBackOffPeriod) {
    StandInUpstream upstream(Every(Then::kStayOpen), "");  // accepts, never greets
    UpstreamClient client(QuickSettings());
    UpstreamResults results;
    // Each request waits for the result of the one before, so requests two to ten are all asked
    // after the first has failed. The counter starts at 1 because it is also the number of results
    // to wait for.
    for (size_t request = 1; request <= 10; ++request) {
        client.Ask(Local(upstream.Port()), "DEFINE wn word", results.Collector());
        results.WaitFor(request);
    }
    // One missing banner is enough to start the back-off, unlike failed replies, which have to add
    // up first. The nine later requests open no connection.
    EXPECT_EQ(upstream.Accepted(), 1);
    const auto answered = results.WaitFor(10);
    EXPECT_EQ(answered.at(0).failure,
              "127.0.0.1:" + std::to_string(upstream.Port()) + ": no banner in time");
    EXPECT_EQ(answered.at(9).failure,
              "127.0.0.1:" + std::to_string(upstream.Port()) +
                  ": not tried for 3600 s after failing (no banner in time)");
}

// Here the host greets and answers CLIENT properly, and only its replies are bad. The number of
// DEFINE lines it sees must equal the settings' failuresBeforeBackOff, which has to stay below
// five for the fifth request to meet the back-off. The cause kept is the bad status line, although
// the host also closes the connection each time.
TEST(UpstreamClient, RepliesFailedInARowPutTheHostInBackOff) {
    StandInUpstream upstream(Every(Then::kClose, "garbage\r\n"));
    UpstreamClient client(QuickSettings());
    UpstreamResults results;
    for (size_t request = 1; request <= 5; ++request) {
        client.Ask(Local(upstream.Port()), "DEFINE wn word", results.Collector());
        results.WaitFor(request);
    }
    EXPECT_EQ(upstream.Count("DEFINE"), QuickSettings().failuresBeforeBackOff);
    EXPECT_EQ(results.WaitFor(5).at(4).failure,
              "127.0.0.1:" + std::to_string(upstream.Port()) +
                  ": not tried for 3600 s after failing (not a DICT status line)");
}

// Each request carries the whole host list in order of preference. The refusal at the first host
// must not show in either result: both hold the second host's definition.
TEST(UpstreamClient, TheNextHostAnswersWhenTheFirstIsDownAndTheFirstIsThenSkipped) {
    const lexidor::test_support::RefusingPort refusing;
    StandInUpstream upstream(Answering);
    UpstreamClient client(PatientSettings());
    UpstreamResults results;
    const std::vector<UpstreamHost> hosts = {{"127.0.0.1", refusing.Port()},
                                             {"127.0.0.1", upstream.Port()}};
    client.Ask(hosts, "DEFINE wn one", results.Collector());
    client.Ask(hosts, "DEFINE wn two", results.Collector());
    const auto answered = results.WaitFor(2);
    EXPECT_EQ(Definition(answered.at(0)), "\"one\" wn \"WordNet\"");
    EXPECT_EQ(Definition(answered.at(1)), "\"two\" wn \"WordNet\"");
}

// The .invalid top-level domain is reserved and never resolves. Only the start of the message is
// compared, because the resolver's own words after it differ between systems.
TEST(UpstreamClient, AnUnknownHostNameFails) {
    UpstreamClient client(QuickSettings());
    UpstreamResults results;
    client.Ask({{"no-such-host.invalid", 2628}}, "DEFINE wn word", results.Collector());
    const auto failure = results.WaitFor(1).at(0).failure;
    EXPECT_TRUE(failure.starts_with("no-such-host.invalid:2628: cannot look the host up: "))
        << failure;
}

// The connection is lost while idle, so the client has to open a second one for the next request
// without reporting the loss. The accepted count runs on across the restart, hence 2. With an hour
// of back-off in the settings, a host put in back-off by the restart could not answer the second
// request.
TEST(UpstreamClient, AnUpstreamRestartedIsUsedAgainWithoutAFailure) {
    StandInUpstream upstream(Answering);
    UpstreamSettings settings = PatientSettings();
    UpstreamClient client(settings);
    UpstreamResults results;
    client.Ask(Local(upstream.Port()), "DEFINE wn before", results.Collector());
    ASSERT_TRUE(results.WaitFor(1).at(0).reply);
    upstream.Stop();  // the persistent connection is closed under the client
    upstream.Listen();
    client.Ask(Local(upstream.Port()), "DEFINE wn after", results.Collector());
    const auto answered = results.WaitFor(2);
    EXPECT_EQ(Definition(answered.at(1)), "\"after\" wn \"WordNet\"");
    EXPECT_EQ(upstream.Accepted(), 2);
}

TEST(UpstreamClient, RequestsWaitingAtAStopFail) {
    StandInUpstream upstream(Every(Then::kSilent));
    // The results are declared outside the block because the client's destructor delivers the last
    // failure through the collector, which points at this object.
    UpstreamResults results;
    {
        UpstreamClient client(QuickSettings());
        client.Ask(Local(upstream.Port()), "DEFINE wn word", results.Collector());
        // The request has to be on the wire before the client is destroyed, and the block has to
        // end before the 300 ms first-line limit, or the failure would be a time-out. The message
        // names no host, since none is to blame.
        ASSERT_TRUE(upstream.WaitForCount("DEFINE", 1));
    }
    EXPECT_EQ(results.WaitFor(1).at(0).failure, "websterd is stopping");
}

}  // namespace
}  // namespace websterd
