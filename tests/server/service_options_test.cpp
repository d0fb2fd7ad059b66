// websterd's command line: defaults, each option, and the arguments it refuses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/options.h"

namespace websterd {
namespace {

using Arguments = std::vector<std::string>;
using Indexes = std::vector<std::pair<std::string, std::string>>;

// An empty argument list is a valid command line: ParseOptions must return kRun, with options then
// holding the values checked here.
TEST(OptionsTest, DefaultsServeTheTwoDebianDatabasesOnTheWebsterPort) {
    ServiceOptions options;
    std::string error;
    ASSERT_EQ(ParseOptions({}, options, error), ParseResult::kRun);
    EXPECT_EQ(options.listenAddress, "127.0.0.1");
    EXPECT_EQ(options.port, 765);
    EXPECT_EQ(options.indexes, (Indexes{{"dictionary", "/usr/share/dictd/gcide"},
                                        {"thesaurus", "/usr/share/dictd/wn"}}));
    EXPECT_EQ(options.idleTimeout, std::chrono::hours(1));
    EXPECT_EQ(options.threads, 0u);  // one event loop per core
}

TEST(OptionsTest, ReadsEveryOption) {
    ServiceOptions options;
    std::string error;
    // The address, port, indexes, time-out and threads all differ from the defaults checked above,
    // so a value that was not taken over would show.
    ASSERT_EQ(ParseOptions({"--listen", "::1", "--port", "0", "--index", "dictionary=/d/tiny",
                            "--index", "medical=/d/med=2", "--idle-timeout", "0.25",
                            "--max-connections", "3", "--threads", "2"},
                           options, error),
              ParseResult::kRun)
        << error;
    EXPECT_EQ(options.listenAddress, "::1");
    EXPECT_EQ(options.port, 0);
    // Named indexes replace the defaults; a path may hold '='.
    EXPECT_EQ(options.indexes, (Indexes{{"dictionary", "/d/tiny"}, {"medical", "/d/med=2"}}));
    // The time-out is given in seconds and may be a fraction: 0.25 becomes 250 ms.
    EXPECT_EQ(options.idleTimeout, std::chrono::milliseconds(250));
    EXPECT_EQ(options.maxConnections, 3u);
    EXPECT_EQ(options.threads, 2u);
}

TEST(OptionsTest, HelpWinsOverEverythingAfterIt) {
    ServiceOptions options;
    std::string error;
    // The arguments are read in order: --port 1 is accepted, --help ends the parsing, and --bogus,
    // an error by itself, is never reached.
    EXPECT_EQ(ParseOptions({"--port", "1", "--help", "--bogus"}, options, error),
              ParseResult::kShowHelp);
    EXPECT_NE(UsageText().find("--index NAME=PATH"), std::string::npos);
}

TEST(OptionsTest, RefusesBadArgumentsSayingWhich) {
    struct Case {
        Arguments arguments;
        const char* errorPart;
    };
    // The values sit at the edges of what is accepted: 65536 is one more than 16 bits hold, 80x
    // and 2s start with a number but do not end with it, and an index may lack neither its '=',
    // its name nor its path. nan and inf parse as floating-point numbers and must still be
    // refused, as must 1e300, which is finite but far too long.
    const Case cases[] = {
        {{"--bogus", "1"}, "unknown option --bogus"},
        {{"765"}, "unknown option 765"},
        {{"--port"}, "option --port needs a value"},
        {{"--port", "65536"}, "invalid value \"65536\" for --port"},
        {{"--port", "-1"}, "for --port"},
        {{"--port", "80x"}, "for --port"},
        {{"--port", ""}, "for --port"},
        {{"--listen", ""}, "for --listen"},
        {{"--index", "dictionary"}, "(expected NAME=PATH)"},
        {{"--index", "=/path"}, "(expected NAME=PATH)"},
        {{"--index", "name="}, "(expected NAME=PATH)"},
        {{"--idle-timeout", "0"}, "for --idle-timeout"},
        {{"--idle-timeout", "-2"}, "for --idle-timeout"},
        {{"--idle-timeout", "nan"}, "for --idle-timeout"},
        {{"--idle-timeout", "inf"}, "for --idle-timeout"},
        {{"--idle-timeout", "1e300"}, "for --idle-timeout"},
        {{"--idle-timeout", "2s"}, "for --idle-timeout"},
        {{"--max-connections", "0"}, "for --max-connections"},
        {{"--threads", "99999"}, "for --threads"},
    };
    for (const Case& c : cases) {
        // Both are new for each case, so that a message left by one cannot satisfy the next.
        ServiceOptions options;
        std::string error;
        // Several cases share their first argument; the error text printed on a mismatch helps to
        // tell them apart.
        SCOPED_TRACE(c.arguments.front());
        EXPECT_EQ(ParseOptions(c.arguments, options, error), ParseResult::kError);
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace websterd
