// An upstream database's kept replies and shared requests, counted at a stand-in upstream:
// many asks at once make one request, a kept reply is answered at once until it is too old,
// and failures are not kept.
#include "server/upstream/upstream_database.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/server/upstream/stand_in_upstream.h"
#include "tests/server/upstream/upstream_results.h"

namespace websterd {
namespace {

using test_support::StandInUpstream;
using test_support::UpstreamAnswer;
using test_support::UpstreamResults;
using Then = UpstreamAnswer::Then;

// The same definition is sent whatever word was asked, so the tests tell replies apart by counting
// requests and not by their text.
const std::string kDefinition =
    "150 1 found\r\n151 \"word\" wn \"WordNet\"\r\ntext\r\n.\r\n250 ok\r\n";

// A clock the test moves by hand.
struct HandClock {
    // The count sits behind a shared pointer so that the clock function handed to the database
    // reads the value the test sets later, and so that even a const HandClock can be moved. It is
    // atomic because the database may read it from another thread.
    std::shared_ptr<std::atomic<int64_t>> seconds = std::make_shared<std::atomic<int64_t>>(0);
    // The function captures the pointer and not this, so it stays valid after the HandClock is
    // gone.
    UpstreamKeeping Keeping(std::chrono::seconds maxAge, size_t budget = 1u << 20) const {
        return {maxAge, budget, [seconds = seconds] {
                    return UpstreamKeeping::Clock::time_point(std::chrono::seconds(*seconds));
                }};
    }
};

// The order of the members matters: the database is built from the upstream's port and the client,
// so both have to be declared before it. Destruction runs the other way, which lets go of the
// database first and stops the client while the upstream still exists.
struct Fixture {
    explicit Fixture(StandInUpstream::Script script, UpstreamKeeping keeping = {})
        : upstream(std::move(script)),
          database(std::make_shared<UpstreamDatabase>(
              UpstreamAddress{{{"127.0.0.1", upstream.Port()}}, "wn"}, client, keeping)) {}
    StandInUpstream upstream;
    UpstreamClient client;
    std::shared_ptr<UpstreamDatabase> database;
};

// Only the good definition obeys the then argument; the CLIENT answer and the 420 reply go out in
// the ordinary way even in a test that holds replies.
UpstreamAnswer Script(std::string_view line, Then then) {
    if (line.starts_with("CLIENT")) {
        return {"250 ok\r\n"};
    }
    if (line.starts_with("DEFINE wn bad")) {
        return {"420 server temporarily unavailable\r\n"};
    }
    return {kDefinition, then};
}

// Eight threads ask 125 times each, 1000 in all. The reply is held until every thread has been
// joined, so no ask can be served from a kept reply: all of them have to join the one request
// under way.
TEST(UpstreamDatabase, AThousandAsksAtOnceMakeOneRequest) {
    Fixture fixture([](std::string_view line) { return Script(line, Then::kHeld); });
    UpstreamResults results;
    std::vector<std::thread> askers;
    for (int thread = 0; thread < 8; ++thread) {
        askers.emplace_back([&] {
            for (int ask = 0; ask < 125; ++ask) {
                fixture.database->Ask("DEFINE wn word", results.Collector());
            }
        });
    }
    for (auto& asker : askers) {
        asker.join();
    }
    ASSERT_TRUE(fixture.upstream.WaitForCount("DEFINE", 1));
    fixture.upstream.Release();
    const auto answered = results.WaitFor(1000);
    ASSERT_EQ(answered.size(), 1000u);
    for (const auto& result : answered) {
        ASSERT_TRUE(result.reply) << result.failure;
        EXPECT_EQ(result.reply, answered[0].reply);  // one reply, shared
    }
    EXPECT_EQ(fixture.upstream.Count("DEFINE"), 1);
    EXPECT_EQ(fixture.database->RequestsAsked(), 1u);
}

// The reply is kept at second 0 with a maximum age of 24 hours, or 86400 s. At 86399 it is still
// served; at 86400 it is too old, so the age has to be strictly less than the maximum. The second
// request's reply is then kept afresh, dated by the moved clock.
TEST(UpstreamDatabase, AKeptReplyIsAnsweredAtOnceUntilItIsTooOld) {
    const HandClock clock;
    Fixture fixture([](std::string_view line) { return Script(line, Then::kStayOpen); },
                    clock.Keeping(std::chrono::hours(24)));
    UpstreamResults results;
    fixture.database->Ask("DEFINE wn word", results.Collector());
    ASSERT_TRUE(results.WaitFor(1).at(0).reply);

    *clock.seconds = 24 * 3600 - 1;
    ASSERT_TRUE(fixture.database->Kept("DEFINE wn word"));
    fixture.database->Ask("DEFINE wn word", results.Collector());
    EXPECT_EQ(results.Count(), 2u);  // answered before Ask returned
    EXPECT_EQ(fixture.upstream.Count("DEFINE"), 1);

    *clock.seconds = 24 * 3600;
    EXPECT_FALSE(fixture.database->Kept("DEFINE wn word"));
    fixture.database->Ask("DEFINE wn word", results.Collector());
    ASSERT_TRUE(results.WaitFor(3).at(2).reply);
    EXPECT_EQ(fixture.upstream.Count("DEFINE"), 2);
    EXPECT_TRUE(fixture.database->Kept("DEFINE wn word"));
}

// The 420 comes back as a reply, not as a failure, yet it must not be kept: the second ask has to
// reach the upstream, which makes two.
TEST(UpstreamDatabase, TransientRepliesAndFailuresAreNotKept) {
    Fixture fixture([](std::string_view line) { return Script(line, Then::kStayOpen); });
    UpstreamResults results;
    fixture.database->Ask("DEFINE wn bad", results.Collector());
    EXPECT_EQ(results.WaitFor(1).at(0).reply->FinalCode(), 420);
    EXPECT_FALSE(fixture.database->Kept("DEFINE wn bad"));
    fixture.database->Ask("DEFINE wn bad", results.Collector());
    results.WaitFor(2);
    EXPECT_EQ(fixture.upstream.Count("DEFINE wn bad"), 2);
}

// The clock moves one second after each reply, giving the three words different ages, all far
// below the hour, so only the budget can push w0 out. The definition is 55 bytes on the wire, and
// three would fit in 800 by that measure; what is counted per kept reply must therefore be more
// than 266 and at most 400. A change to that cost can break this test.
TEST(UpstreamDatabase, TheOldestKeptRepliesGoFirstWhenTheBudgetIsFull) {
    const HandClock clock;
    // Room for two replies of this size, not three.
    Fixture fixture([](std::string_view line) { return Script(line, Then::kStayOpen); },
                    clock.Keeping(std::chrono::hours(1), 800));
    UpstreamResults results;
    for (size_t word = 0; word < 3; ++word) {
        fixture.database->Ask("DEFINE wn w" + std::to_string(word), results.Collector());
        results.WaitFor(word + 1);
        *clock.seconds += 1;
    }
    EXPECT_FALSE(fixture.database->Kept("DEFINE wn w0"));
    EXPECT_TRUE(fixture.database->Kept("DEFINE wn w1"));
    EXPECT_TRUE(fixture.database->Kept("DEFINE wn w2"));
}

}  // namespace
}  // namespace websterd
