// The connection table's choice when a new connection would pass a limit: in the scope of that
// limit, the connection waiting longest for its first request goes first, else the one whose
// last request lies furthest back; equal ranks go by accept order.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "server/loop/connection_table.h"

namespace websterd {
namespace {

using Clock = ConnectionTable::Clock;
using std::chrono::seconds;

// One connection made in a case: its name, its peer, its place in the order of accepts and,
// when it completed one, when its last request was.
struct Opened {
    std::string name;
    std::string peer;
    uint64_t accepted;
    int lastRequestAt = -1;
};

struct Case {
    const char* name;
    unsigned maxConnections;
    unsigned maxPerPeer;
    std::vector<Opened> opened;
    std::vector<std::string> evicted;  // by name, in the order they were taken out
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class ConnectionTableChoice : public ::testing::TestWithParam<Case> {};

TEST_P(ConnectionTableChoice, TakesOutTheOneThatHasWaitedOrIdledLongest) {
    const Case& c = GetParam();
    ConnectionTable table(c.maxConnections, c.maxPerPeer);
    const Clock::time_point start{};
    std::map<uint64_t, std::string> names;
    std::vector<std::string> evicted;
    int socket = 10;
    for (const Opened& opened : c.opened) {
        std::vector<ConnectionTable::Evicted> out;
        const std::shared_ptr<ConnectionTable::Activity> activity =
            table.Admit(opened.accepted, 0, socket++, opened.peer, out);
        for (const ConnectionTable::Evicted& one : out) {
            evicted.push_back(names.at(one.sequence));
        }
        names[opened.accepted] = opened.name;
        if (opened.lastRequestAt >= 0) {
            activity->RequestCompleted(start + seconds(opened.lastRequestAt));
        }
    }
    EXPECT_EQ(evicted, c.evicted);
    EXPECT_EQ(table.Count(), c.opened.size() - c.evicted.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectionTableChoice,
    ::testing::Values(
        // Under both limits nothing is taken out.
        Case{"UnderTheLimits", 3, 3, {{"a", "p", 0}, {"b", "p", 1, 2}, {"c", "q", 2}}, {}},
        // A silent connection goes before an idle one, however long that has idled.
        Case{"SilentBeforeIdle",
             2,
             10,
             {{"idle", "p", 0, 1}, {"silent", "p", 5}, {"new", "p", 9}},
             {"silent"}},
        // Among silent ones, the one waiting longest.
        Case{"LongestWaitingSilentOne",
             3,
             10,
             {{"late", "p", 4}, {"early", "p", 1}, {"busy", "p", 0, 8}, {"new", "p", 9}},
             {"early"}},
        // With none silent, the one whose last request lies furthest back.
        Case{"LongestIdle",
             3,
             10,
             {{"recent", "p", 0, 7}, {"stale", "p", 1, 2}, {"middle", "p", 2, 5}, {"new", "p", 9}},
             {"stale"}},
        // A peer at its own limit loses one of its own, not another peer's older one.
        Case{"PeerLimitStaysWithinThePeer",
             10,
             2,
             {{"other", "q", 0}, {"mine1", "p", 1}, {"mine2", "p", 2}, {"mine3", "p", 3}},
             {"mine1"}},
        // The table's limit reaches across peers.
        Case{"TableLimitAcrossPeers",
             2,
             10,
             {{"q-silent", "q", 0}, {"p-idle", "p", 1, 1}, {"p-new", "p", 3}},
             {"q-silent"}},
        // Equal idle times: the one accepted first goes.
        Case{"TieGoesToTheOlder",
             2,
             10,
             {{"first", "p", 1, 5}, {"second", "p", 2, 5}, {"third", "p", 3}},
             {"first"}},
        // A limit of one: every newcomer replaces the last.
        Case{"LimitOfOne", 1, 1, {{"a", "p", 0}, {"b", "p", 1}, {"c", "p", 2}}, {"a", "b"}}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(ConnectionTableTest, AnEndedConnectionIsNeitherCountedNorChosen) {
    ConnectionTable table(2, 2);
    std::vector<ConnectionTable::Evicted> evicted;
    table.Admit(1, 0, 10, "p", evicted);
    table.Admit(2, 1, 11, "p", evicted);
    table.Remove(1);
    table.Remove(1);  // a second removal, as after an eviction, changes nothing
    EXPECT_EQ(table.Count(), 1u);
    table.Admit(3, 0, 12, "p", evicted);
    EXPECT_TRUE(evicted.empty());
    table.Admit(4, 0, 13, "p", evicted);
    ASSERT_EQ(evicted.size(), 1u);
    EXPECT_EQ(evicted[0].sequence, 2u);
    EXPECT_EQ(evicted[0].loop, 1u);
    EXPECT_EQ(evicted[0].socket, 11);
}

}  // namespace
}  // namespace websterd
