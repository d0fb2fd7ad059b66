// websterd's command line: defaults, each option, and the arguments it refuses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/process/options.h"

namespace websterd {
namespace {

using Arguments = std::vector<std::string>;
using Indexes = std::vector<std::pair<std::string, std::string>>;

// The argument list is empty because ParseOptions takes the arguments without the program's name.
// A caller that changes a default must change it here too, since each value is spelled out rather
// than read from ServiceOptions.
TEST(OptionsTest, DefaultsServeEveryInstalledDatabaseOnTheWebsterPort) {
    ServiceOptions options;
    std::string error;
    ASSERT_EQ(ParseOptions({}, options, error), ParseResult::kRun);
    EXPECT_EQ(options.listenAddress, "127.0.0.1");
    EXPECT_EQ(options.port, 765);
    // Nothing named: every database installed there, with the default indexes.
    EXPECT_EQ(options.databases, Indexes{});
    EXPECT_EQ(options.indexes, Indexes{});
    EXPECT_EQ(options.databaseFolder, "/usr/share/dictd");
    EXPECT_EQ(options.orderFile, "/etc/dictd/dictd.order");
    EXPECT_EQ(options.configurationFile, "/etc/websterd/websterd.conf");
    // The path above is filled in whether or not --config was given, so this flag is what tells
    // the default path from one the user named.
    EXPECT_FALSE(options.configurationFileGiven);
    EXPECT_EQ(options.idleTimeout, std::chrono::hours(1));
    EXPECT_EQ(options.maxConnections, 1000u);
    EXPECT_EQ(options.maxConnectionsPerPeer, 64u);
    EXPECT_EQ(options.threads, 0u);  // one event loop per core
    EXPECT_EQ(options.user, "");
    // The option counts in MiB while the field holds bytes: 32 << 20 is 33,554,432. The size_t
    // operand makes the shift happen in the field's wide type.
    EXPECT_EQ(options.replyCacheBytes, size_t{32} << 20);
    EXPECT_EQ(options.drainTimeout, std::chrono::seconds(5));
    // Unset rather than holding an address: without --metrics there is no address to serve the
    // page on.
    EXPECT_FALSE(options.metrics);
}

// Each value stored here differs from its default, so an option that was accepted but never
// written to its field would show. Every value stands in an argument of its own; the other ways of
// writing one are tried in TakesValuesInEveryUsualForm.
TEST(OptionsTest, ReadsEveryOption) {
    ServiceOptions options;
    std::string error;
    ASSERT_EQ(ParseOptions({"--listen",
                            "::1",
                            "--port",
                            "0",
                            "--index",
                            "dictionary=/d/tiny",
                            "--index",
                            "medical=/d/med=2",
                            "--idle-timeout",
                            "0.25",
                            "--max-connections",
                            "3",
                            "--threads",
                            "2",
                            "--user",
                            "nobody",
                            "--reply-cache",
                            "5",
                            "--first-request-timeout",
                            "0.5",
                            "--max-connections-per-peer",
                            "4",
                            "--drain-timeout",
                            "0.75",
                            "--metrics",
                            "0.0.0.0:9765"},
                           options, error),
              ParseResult::kRun)
        << error;
    EXPECT_EQ(options.listenAddress, "::1");
    // Port 0 is a valid value, not a sign that the option was missing: it replaces the default
    // 765.
    EXPECT_EQ(options.port, 0);
    // Named indexes replace the defaults; a path may hold '='.
    EXPECT_EQ(options.indexes, (Indexes{{"dictionary", "/d/tiny"}, {"medical", "/d/med=2"}}));
    // Time-outs of this kind are given in seconds and may have a fraction: 0.25 becomes 250 ms,
    // and 0.75 for the drain becomes 750 ms. Rounding to whole seconds would turn both into
    // something else.
    EXPECT_EQ(options.idleTimeout, std::chrono::milliseconds(250));
    EXPECT_EQ(options.maxConnections, 3u);
    // Retired, still accepted, and said to have no effect.
    ASSERT_EQ(options.notices.size(), 1u);
    // A retired option leaves the result at kRun and adds a notice instead of an error, so an old
    // command line still starts the server.
    EXPECT_NE(options.notices[0].find("--first-request-timeout is retired"), std::string::npos);
    EXPECT_EQ(options.maxConnectionsPerPeer, 4u);
    EXPECT_EQ(options.threads, 2u);
    EXPECT_EQ(options.user, "nobody");
    EXPECT_EQ(options.replyCacheBytes, size_t{5} << 20);
    EXPECT_EQ(options.drainTimeout, std::chrono::milliseconds(750));
    // An assertion that ends the test, since reading through an empty optional in the next two
    // lines would be undefined.
    ASSERT_TRUE(options.metrics);
    EXPECT_EQ(options.metrics->address, "0.0.0.0");
    EXPECT_EQ(options.metrics->port, 9765);
}

// A port alone is served on loopback; an IPv6 address is written in brackets.
TEST(OptionsTest, ReadsTheMetricsAddressInEachForm) {
    struct Case {
        const char* value;
        const char* address;
        uint16_t port;
    };
    // The brackets are needed to tell the colons of an IPv6 address from the one before the port,
    // and they are dropped from the stored address: "[::1]:9765" gives "::1" and 9765. Port 0 is
    // accepted here as it is for --port.
    const Case cases[] = {
        {"9765", "127.0.0.1", 9765}, {"0", "127.0.0.1", 0}, {"10.0.0.2:80", "10.0.0.2", 80},
        {"[::1]:9765", "::1", 9765}, {"[::]:1", "::", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Fresh options for each case, so that an address left by the case before cannot make this
        // one pass.
        ServiceOptions options;
        std::string error;
        ASSERT_EQ(ParseOptions({std::string("--metrics=") + c.value}, options, error),
                  ParseResult::kRun)
            << error;
        ASSERT_TRUE(options.metrics);
        EXPECT_EQ(options.metrics->address, c.address);
        EXPECT_EQ(options.metrics->port, c.port);
    }
}

// Each way of giving a value that getopt_long users expect, short forms and glued values too.
TEST(OptionsTest, TakesValuesInEveryUsualForm) {
    struct Case {
        Arguments arguments;
        uint16_t port;
        const char* listenAddress;
        unsigned threads;
    };
    const Case cases[] = {
        {{"--port=7", "--listen=::1"}, 7, "::1", 0},
        {{"--port", "7", "--listen", "::1"}, 7, "::1", 0},
        {{"-p", "7", "-l", "::1", "-t", "3"}, 7, "::1", 3},
        {{"-p7", "-l::1", "-t3"}, 7, "::1", 3},
        {{"--po=7", "--thr", "3"}, 7, "127.0.0.1", 3},  // unique abbreviations
        {{"--port=1", "--port=7"}, 7, "127.0.0.1", 0},  // the last one counts
    };
    for (const Case& c : cases) {
        ServiceOptions options;
        std::string error;
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        ASSERT_EQ(ParseOptions(c.arguments, options, error), ParseResult::kRun) << error;
        EXPECT_EQ(options.port, c.port);
        EXPECT_EQ(options.listenAddress, c.listenAddress);
        EXPECT_EQ(options.threads, c.threads);
    }
}

TEST(OptionsTest, ParsingTwiceGivesTheSameResult) {
    // getopt_long keeps its place between calls; a second parse must start afresh, also after
    // one that stopped inside a group of short options.
    for (int round = 0; round < 2; ++round) {
        ServiceOptions options;
        std::string error;
        // The parse ends at V with "p1" of the same word still unread. Had getopt_long kept its
        // place, the next parse would go on from there instead of starting at "-t2"; the port must
        // therefore come out as 9, not 1.
        EXPECT_EQ(ParseOptions({"-Vp1"}, options, error), ParseResult::kShowVersion);
        ASSERT_EQ(ParseOptions({"-t2", "-p", "9"}, options, error), ParseResult::kRun) << error;
        EXPECT_EQ(options.threads, 2u);
        EXPECT_EQ(options.port, 9);
    }
}

TEST(OptionsTest, VersionNamesTheProgramItsVersionAndLicence) {
    for (const char* option : {"--version", "-V"}) {
        ServiceOptions options;
        std::string error;
        EXPECT_EQ(ParseOptions({option}, options, error), ParseResult::kShowVersion);
    }
    // The version is the project's, as debian/changelog states it; then the copyright and the
    // licence.
    EXPECT_EQ(VersionText(), "websterd " LEXIDOR_PROJECT_VERSION
                             "\n"
                             "Copyright (c) 2026 The Lexidor developers\n"
                             "Licensed under the MIT License.\n");
}

// Arguments are taken from left to right and --help ends the parse at once. "--bogus" is never
// reached here; if it were, the result would be kError.
TEST(OptionsTest, HelpWinsOverEverythingAfterIt) {
    ServiceOptions options;
    std::string error;
    EXPECT_EQ(ParseOptions({"--port", "1", "--help", "--bogus"}, options, error),
              ParseResult::kShowHelp);
    EXPECT_EQ(ParseOptions({"-h"}, options, error), ParseResult::kShowHelp);
    EXPECT_NE(UsageText().find("--index=NAME=PATH"), std::string::npos);
}

TEST(OptionsTest, RefusesBadArgumentsSayingWhich) {
    struct Case {
        Arguments arguments;
        // Only a part of the message, so that a row can pin the whole wording or just the option
        // it must name.
        const char* errorPart;
    };
    // Errors about a short option name its long form, as "-p" alone shows. 65536 is one more than
    // a port can hold and must not wrap to 0. "nan" needs a row of its own because it compares
    // false with every bound, and "1e300" is finite but far too long for a duration. "::1:9765" is
    // refused since it could also be read as one address without a port. The retired time-out
    // still has its value checked.
    const Case cases[] = {
        {{"--bogus", "1"}, "unknown option --bogus"},
        {{"--bogus=1"}, "unknown option --bogus=1"},
        {{"-x"}, "unknown option -x"},
        {{"--i", "x"}, "unknown option --i"},  // --index or --idle-timeout
        {{"765"}, "unexpected argument 765"},
        {{"--port", "1", "765"}, "unexpected argument 765"},
        {{"--", "--port=1"}, "unexpected argument --port=1"},  // "--" ends the options
        {{"--help=yes"}, "option --help takes no value"},
        {{"--port"}, "option --port needs a value"},
        {{"-p"}, "option --port needs a value"},
        {{"--port="}, "invalid value \"\" for --port"},
        {{"--port", "65536"}, "invalid value \"65536\" for --port"},
        {{"-p65536"}, "invalid value \"65536\" for --port"},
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
        {{"--max-connections-per-peer", "0"}, "for --max-connections-per-peer"},
        {{"--max-connections-per-peer", "1000001"}, "for --max-connections-per-peer"},
        {{"--first-request-timeout", "0"}, "for --first-request-timeout"},
        {{"--first-request-timeout", "ten"}, "for --first-request-timeout"},
        {{"--threads", "99999"}, "for --threads"},
        {{"--reply-cache", "65537"}, "for --reply-cache"},
        {{"--reply-cache=-1"}, "for --reply-cache"},
        {{"--user="}, "for --user"},
        {{"--drain-timeout", "0"}, "for --drain-timeout"},
        {{"--drain-timeout", "soon"}, "for --drain-timeout"},
        {{"--metrics="}, "(expected [ADDRESS:]PORT)"},
        {{"--metrics", "::1:9765"}, "(expected [ADDRESS:]PORT)"},
        {{"--metrics", ":9765"}, "(expected [ADDRESS:]PORT)"},
        {{"--metrics", "[]:9765"}, "(expected [ADDRESS:]PORT)"},
        {{"--metrics", "127.0.0.1:"}, "(expected [ADDRESS:]PORT)"},
        {{"--metrics", "127.0.0.1:65536"}, "(expected [ADDRESS:]PORT)"},
    };
    for (const Case& c : cases) {
        ServiceOptions options;
        std::string error;
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        // Not fatal, so that a case with the wrong result still shows what its message says.
        EXPECT_EQ(ParseOptions(c.arguments, options, error), ParseResult::kError);
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    }
}

// An index's value is either a path or a comma-separated list of database names, and it is stored
// as written. The parser does not look the names up: gcide and wn are given by no --database here
// and are still accepted.
TEST(OptionsTest, ReadsTheDatabaseOptions) {
    ServiceOptions options;
    std::string error;
    ASSERT_EQ(ParseOptions({"--database=local=/srv/dict/local", "--database", "jargon=/j/jargon",
                            "--index=dictionary=gcide,jargon,local", "-i", "thesaurus=wn",
                            "--index=old=/d/old", "--config=/etc/other.conf",
                            "--dictd-folder=/srv/dictd", "--dictd-order", "/srv/order"},
                           options, error),
              ParseResult::kRun)
        << error;
    // Entries keep the order of the command line. Each is split at its first "=", so
    // "local=/srv/dict/local" gives the name "local" and the path after it.
    EXPECT_EQ(options.databases, (Indexes{{"local", "/srv/dict/local"}, {"jargon", "/j/jargon"}}));
    EXPECT_EQ(
        options.indexes,
        (Indexes{{"dictionary", "gcide,jargon,local"}, {"thesaurus", "wn"}, {"old", "/d/old"}}));
    EXPECT_EQ(options.configurationFile, "/etc/other.conf");
    // The counterpart of the check in the defaults test: naming a file sets the flag as well as
    // the path.
    EXPECT_TRUE(options.configurationFileGiven);
    EXPECT_EQ(options.databaseFolder, "/srv/dictd");
    EXPECT_EQ(options.orderFile, "/srv/order");
}

TEST(OptionsTest, RefusesBadDatabaseOptionsSayingWhich) {
    // An empty name in an index's list is refused wherever it stands: last in "gcide,", first in
    // ",wn", or in the middle of "gcide,,wn". An empty path or folder is refused as well, rather
    // than taken to mean the default.
    const std::pair<Arguments, const char*> cases[] = {
        {{"--index", "dictionary=gcide,"}, "invalid value \"dictionary=gcide,\" for --index"},
        {{"--index", "dictionary=,wn"}, "for --index"},
        {{"--index", "dictionary=gcide,,wn"}, "for --index"},
        {{"--database", "jargon"}, "invalid value \"jargon\" for --database (expected NAME=PATH)"},
        {{"--database", "=/j/jargon"}, "for --database"},
        {{"--database=jargon="}, "for --database"},
        {{"--config="}, "for --config"},
        {{"--dictd-folder="}, "for --dictd-folder"},
        {{"--dictd-order="}, "for --dictd-order"},
    };
    for (const auto& [arguments, errorPart] : cases) {
        ServiceOptions options;
        std::string error;
        SCOPED_TRACE(::testing::PrintToString(arguments));
        EXPECT_EQ(ParseOptions(arguments, options, error), ParseResult::kError);
        EXPECT_NE(error.find(errorPart), std::string::npos) << error;
    }
}

// The three phases' time-outs each override --upstream-timeout, given before it or after; a
// phase not given follows it.
TEST(OptionsTest, UpstreamPhaseTimeOutsOverrideTheCommonOne) {
    ServiceOptions options;
    std::string error;
    // The reply phase comes before the common time-out and the first-line phase after it. A parser
    // that copied 7 into every phase on meeting --upstream-timeout would overwrite the 5.
    ASSERT_EQ(ParseOptions({"--upstream-reply-timeout=5", "--upstream-timeout=7",
                            "--upstream-first-line-timeout=6"},
                           options, error),
              ParseResult::kRun)
        << error;
    // These options count in milliseconds, unlike --idle-timeout and --drain-timeout, which count
    // in seconds.
    EXPECT_EQ(options.upstreamTimeout, std::chrono::milliseconds(7));
    EXPECT_EQ(options.upstreamReplyTimeout, std::chrono::milliseconds(5));
    EXPECT_EQ(options.upstreamFirstLineTimeout, std::chrono::milliseconds(6));
    // Left unset rather than filled with 7, so whoever reads it must fall back to upstreamTimeout.
    EXPECT_FALSE(options.upstreamConnectTimeout);
    // One value just below the range, one just above it and one that is no number; all three must
    // be told the range.
    for (const char* refused : {"--upstream-connect-timeout=0", "--upstream-reply-timeout=600001",
                                "--upstream-first-line-timeout=soon"}) {
        SCOPED_TRACE(refused);
        ServiceOptions other;
        EXPECT_EQ(ParseOptions({refused}, other, error), ParseResult::kError);
        EXPECT_NE(error.find("from 1 to 600000"), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace websterd
