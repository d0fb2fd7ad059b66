// Connection time-outs: the front is always the next to expire, touching starts afresh.

#include <gtest/gtest.h>

#include "server/loop/connection_deadlines.h"

namespace websterd {
namespace {

using Clock = ConnectionDeadlines::Clock;
using std::chrono::seconds;

TEST(ConnectionDeadlinesTest, ExpiresInOrderOfLastActivity) {
    const Clock::time_point start{};
    ConnectionDeadlines deadlines(seconds(10));
    EXPECT_FALSE(deadlines.Earliest());
    deadlines.Touch(5, start);
    deadlines.Touch(6, start + seconds(1));
    deadlines.Touch(7, start + seconds(2));
    deadlines.Touch(5, start + seconds(3));  // 5 was busy again: now the last to expire
    deadlines.Remove(7);
    EXPECT_EQ(deadlines.Earliest(), start + seconds(11));

    EXPECT_EQ(deadlines.TakeExpired(start + seconds(10)), std::vector<int>{});
    EXPECT_EQ(deadlines.TakeExpired(start + seconds(11)), std::vector<int>{6});
    EXPECT_EQ(deadlines.Earliest(), start + seconds(13));
    EXPECT_EQ(deadlines.TakeExpired(start + seconds(60)), std::vector<int>{5});
    EXPECT_FALSE(deadlines.Earliest());
}

TEST(ConnectionDeadlinesTest, RemovedOrExpiredSocketsCanComeBack) {
    const Clock::time_point start{};
    ConnectionDeadlines deadlines(seconds(1));
    deadlines.Touch(3, start);
    deadlines.Remove(3);
    deadlines.Remove(3);  // twice is harmless: the socket may have been closed before
    EXPECT_FALSE(deadlines.Earliest());
    deadlines.Touch(3, start + seconds(5));
    EXPECT_EQ(deadlines.TakeExpired(start + seconds(6)), std::vector<int>{3});
    deadlines.Touch(3, start + seconds(7));
    EXPECT_EQ(deadlines.Earliest(), start + seconds(8));
}

}  // namespace
}  // namespace websterd
