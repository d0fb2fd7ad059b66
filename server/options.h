// websterd's command line: where to listen, which databases to serve, and the limits that each
// connection is held to. Parsing only; nothing here opens a file or a socket.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "server/databases.h"

namespace websterd {

struct ServiceOptions {
    std::string listenAddress = "127.0.0.1";
    // The port assigned to the webster service. It needs privileges to bind; "--port 0" asks
    // the system for a free one.
    uint16_t port = 765;
    // Index name -> base path of a dictd database. Naming any index on the command line
    // replaces the two defaults, so that a server with one small database does not also load
    // the large ones.
    std::vector<std::pair<std::string, std::string>> indexes = {
        {"dictionary", "/usr/share/dictd/gcide"},
        {"thesaurus", "/usr/share/dictd/wn"},
    };
    // A connection that neither sends nor takes a byte for this long is closed. The client
    // keeps its connection while it runs and reports every close by the server in its
    // transcript, so the default leaves a reader an hour between two lookups.
    std::chrono::milliseconds idleTimeout{std::chrono::hours(1)};
    // Connections over this number, across all event loops, are told so and closed.
    unsigned maxConnections = 1000;
    // Event loops; 0 means one per core.
    unsigned threads = 0;
    // The unprivileged user to serve as when started as root; empty when not given.
    std::string user;
    // Finished replies kept in memory, in bytes (given in megabytes); 0 keeps none.
    size_t replyCacheBytes = Databases::kDefaultReplyCacheBytes;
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
