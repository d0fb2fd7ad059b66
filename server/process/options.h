// websterd's command line: where to listen, which databases to serve (or where to find them),
// and the limits that each connection is held to. Parsing only; nothing here opens a file or a
// socket.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "server/catalogue/catalogue.h"
#include "server/catalogue/installed_databases.h"
#include "server/databases/databases.h"

namespace websterd {

struct ServiceOptions {
    std::string listenAddress = "127.0.0.1";
    // The port assigned to the webster service. It needs privileges to bind; "--port 0" asks
    // the system for a free one.
    uint16_t port = 765;
    // The port of the DICT service (RFC 2229) on the same address, when one is given: DICT is
    // off unless asked for. 0 asks the system for a free one.
    std::optional<uint16_t> dictPort;
    // The databases and webster indexes the admin named (catalogue.h): --database NAME=PATH
    // and --index NAME=DB[,DB...] or NAME=PATH, each as given. Naming none serves every
    // database installed in databaseFolder.
    std::vector<std::pair<std::string, std::string>> databases;
    std::vector<std::pair<std::string, std::string>> indexes;
    // The configuration file with more of them; the default one need not exist.
    std::string configurationFile = kConfigurationFile;
    bool configurationFileGiven = false;
    // Where Debian's dictionary packages install their databases, and dictd's order file.
    std::string databaseFolder = kDictdFolder;
    std::string orderFile = kDictdOrderFile;
    // A connection that neither sends nor takes a byte for this long is closed. The client
    // keeps its connection while it runs and reports every close by the server in its
    // transcript, so the default leaves a reader an hour between two lookups.
    std::chrono::milliseconds idleTimeout{std::chrono::hours(1)};
    // The connections served at once, across all event loops, and those from one peer
    // address. A new connection that would pass either closes the connection in that scope that
    // has waited longest for its first request, or else the one idle longest: so connections
    // that never ask anything cannot keep a newcomer out, while a quiet one (the client may
    // connect before it has a word to ask) lives until the idle time-out when slots are
    // plenty. A desktop client holds one connection; the rest is headroom.
    unsigned maxConnections = 1000;
    unsigned maxConnectionsPerPeer = 64;
    // Event loops; 0 means one per core.
    unsigned threads = 0;
    // The unprivileged user to serve as when started as root; empty when not given.
    std::string user;
    // Finished replies kept in memory, in bytes (given in megabytes); 0 keeps none.
    size_t replyCacheBytes = Databases::kDefaultReplyCacheBytes;
    // How long a reply from an upstream DICT server (a database given as dict://...) is kept.
    std::chrono::seconds upstreamMaxAge{24 * 60 * 60};
    // How long an upstream may take to accept a connection, to send the first line of a reply,
    // and the whole reply; each of the three may be set apart, whatever the order given.
    std::chrono::milliseconds upstreamTimeout{10000};
    std::optional<std::chrono::milliseconds> upstreamConnectTimeout;
    std::optional<std::chrono::milliseconds> upstreamFirstLineTimeout;
    std::optional<std::chrono::milliseconds> upstreamReplyTimeout;
    // How long a DICT server that failed is passed over before it is tried again.
    std::chrono::milliseconds upstreamBackOff{10000};
    // After SIGTERM or SIGINT, how long the connections have to finish the requests they
    // sent before those left are cut. Replies are short; a few seconds leave room for a
    // client that reads slowly without holding up a restart.
    std::chrono::milliseconds drainTimeout{std::chrono::seconds(5)};
    // What the command line asked that is accepted but no longer does anything, said in the
    // log at start.
    std::vector<std::string> notices;
    // Where the metrics page is served over HTTP, when asked for: on loopback unless an
    // address is given, since the figures are for the operator's scraper, not for the world.
    struct MetricsAddress {
        std::string address = "127.0.0.1";
        uint16_t port = 0;
    };
    std::optional<MetricsAddress> metrics;
};

enum class ParseResult { kRun, kShowHelp, kShowVersion, kError };

// Fills options from the arguments after the program name. On kError, error says which
// argument is wrong and why.
ParseResult ParseOptions(const std::vector<std::string>& arguments, ServiceOptions& options,
                         std::string& error);

// The texts that "--help" and "--version" print.
std::string UsageText();
std::string VersionText();

}  // namespace websterd
