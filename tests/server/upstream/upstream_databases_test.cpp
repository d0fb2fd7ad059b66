// The set of upstream databases replaced at a reload: one whose name and address stay is the
// same database, with what it kept; one at a new address, or newly listed, is made anew and
// named for the log; one no longer served lets go of what it kept, while a set taken before
// the reload still holds it.
#include "server/upstream/upstream_databases.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/server/upstream/stand_in_upstream.h"
#include "tests/server/upstream/upstream_results.h"

namespace websterd {
namespace {

using test_support::StandInUpstream;
using test_support::UpstreamAnswer;
using test_support::UpstreamResults;

UpstreamAnswer Defining(std::string_view line) {
    if (line.starts_with("CLIENT")) {
        return {"250 ok\r\n"};
    }
    return {"150 1 found\r\n151 \"word\" wn \"WordNet\"\r\ntext\r\n.\r\n250 ok\r\n"};
}

UpstreamAddress At(const StandInUpstream& upstream, std::string database = "wn") {
    return {{{"127.0.0.1", upstream.Port()}}, std::move(database)};
}

TEST(UpstreamDatabases, AReplacementKeepsWhatStaysAndLetsGoOfTheRest) {
    StandInUpstream upstream(Defining);
    UpstreamDatabases databases(
        {}, {{"kept", At(upstream)}, {"moved", At(upstream)}, {"dropped", At(upstream)}});
    const auto before = databases.Current();
    UpstreamResults results;
    for (const auto& named : before->All()) {
        named.database->Ask("DEFINE wn word", results.Collector());
    }
    ASSERT_EQ(results.WaitFor(3).size(), 3u);

    const std::vector<std::string> made = databases.Replace(
        {{"added", At(upstream)}, {"moved", At(upstream, "other")}, {"kept", At(upstream)}});
    EXPECT_EQ(made, (std::vector<std::string>{"added", "moved"}));
    const auto after = databases.Current();
    ASSERT_EQ(after->All().size(), 3u);
    EXPECT_EQ(after->All()[0].name, "added");
    EXPECT_EQ(after->Find("KEPT")->database, before->Find("kept")->database);
    EXPECT_TRUE(after->Find("kept")->database->Kept("DEFINE wn word"));
    EXPECT_NE(after->Find("moved")->database, before->Find("moved")->database);
    EXPECT_EQ(after->Find("moved")->database->Address().database, "other");
    EXPECT_EQ(after->Find("dropped"), nullptr);
    // Held by the set taken before, answering still, but keeping nothing for later.
    const auto& dropped = before->Find("dropped")->database;
    EXPECT_FALSE(dropped->Kept("DEFINE wn word"));
    EXPECT_FALSE(before->Find("moved")->database->Kept("DEFINE wn word"));
    dropped->Ask("DEFINE wn word", results.Collector());
    EXPECT_TRUE(results.WaitFor(4).at(3).reply);
    EXPECT_FALSE(dropped->Kept("DEFINE wn word"));
}

}  // namespace
}  // namespace websterd
