// Parses websterd's command line.

#include "server/options.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace websterd {
namespace {

// Reads the command line into ServiceOptions, one option and its value at a time. ParseOptions
// walks the arguments, and the small parsers above it check a value's form and range and return
// false without a message; ParseOptions then words the error, naming the option and what was
// expected. UsageText is the help that goes with it.
bool ParseUnsigned(std::string_view text, uint64_t maximum, uint64_t& value) {
    const char* end = text.data() + text.size();
    // from_chars stops at the first character it cannot use, so comparing stop with the end
    // refuses "80x". It accepts no sign or leading space.
    const auto [stop, fault] = std::from_chars(text.data(), end, value);
    return !text.empty() && fault == std::errc() && stop == end && value <= maximum;
}

// Seconds, with an optional fraction ("0.25"), so that tests can ask for short time-outs.
bool ParseSeconds(const std::string& text, std::chrono::milliseconds& value) {
    // stod would also take leading spaces, a sign, "inf" or "nan"; asking for a digit first shuts
    // those out, and ".5" with them.
    if (text.empty() || !(text[0] >= '0' && text[0] <= '9')) {
        return false;
    }
    size_t used = 0;
    double seconds;
    try {
        seconds = std::stod(text, &used);
    } catch (const std::exception&) {
        return false;
    }
    constexpr double kLongestSeconds = 365.0 * 24 * 3600;
    // The upper bound, 365 days, also keeps the conversion to milliseconds well inside an int64_t.
    if (used != text.size() || !std::isfinite(seconds) || seconds <= 0 ||
        seconds > kLongestSeconds) {
        return false;
    }
    // "0.25" becomes 250 ms. "0.0001" would round to 0, so it is raised to 1 ms and a time above
    // zero never turns into none.
    value = std::chrono::milliseconds(std::max<int64_t>(1, std::llround(seconds * 1000)));
    return true;
}

// Splits at the first equals sign, so a path may contain others: "a=b=c" is the name "a" with the
// path "b=c". An empty name or path is refused.
bool ParseIndex(std::string_view text, std::pair<std::string, std::string>& index) {
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos || equals == 0 || equals + 1 == text.size()) {
        return false;
    }
    index = {std::string(text.substr(0, equals)), std::string(text.substr(equals + 1))};
    return true;
}

// A new option must be added both here and to the chain in ParseOptions. Listed here alone, it
// would fall into the last branch and be taken for --threads.
bool IsKnownOption(std::string_view option) {
    for (std::string_view known :
         {"--listen", "--port", "--index", "--idle-timeout", "--max-connections", "--threads"}) {
        if (option == known) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Values are stored as they are read, so after an error options may already hold earlier ones. A
// repeated option overrides its earlier value, except --index, which adds to the list.
ParseResult ParseOptions(const std::vector<std::string>& arguments, ServiceOptions& options,
                         std::string& error) {
    bool indexNamed = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (option == "--help" || option == "-h") {
            return ParseResult::kShowHelp;
        }
        // Tested before the value is looked for, so an unknown option at the end is reported as
        // unknown and not as lacking a value.
        if (!IsKnownOption(option)) {
            error = "unknown option " + option;
            return ParseResult::kError;
        }
        if (i + 1 == arguments.size()) {
            error = "option " + option + " needs a value";
            return ParseResult::kError;
        }
        // The next argument is taken as the value whatever it looks like: in "--port --help" the
        // port is "--help", which is an error and not a request for help.
        const std::string& value = arguments[++i];
        const auto invalid = [&](std::string_view expected) {
            error = "invalid value \"" + value + "\" for " + option + " (expected " +
                    std::string(expected) + ")";
            return ParseResult::kError;
        };
        uint64_t number = 0;
        if (option == "--listen") {
            if (value.empty()) {
                return invalid("an address");
            }
            options.listenAddress = value;
        } else if (option == "--port") {
            if (!ParseUnsigned(value, std::numeric_limits<uint16_t>::max(), number)) {
                return invalid("a port from 0 to 65535");
            }
            options.port = static_cast<uint16_t>(number);
        } else if (option == "--index") {
            std::pair<std::string, std::string> index;
            if (!ParseIndex(value, index)) {
                return invalid("NAME=PATH");
            }
            // The first --index drops the entries options came with, so named indexes replace the
            // defaults instead of joining them.
            if (!indexNamed) {
                options.indexes.clear();
                indexNamed = true;
            }
            options.indexes.push_back(std::move(index));
        } else if (option == "--idle-timeout") {
            if (!ParseSeconds(value, options.idleTimeout)) {
                return invalid("a number of seconds above 0");
            }
        } else if (option == "--max-connections") {
            // Zero passes ParseUnsigned, which checks only the maximum, so it is refused
            // separately here.
            if (!ParseUnsigned(value, 1'000'000, number) || number == 0) {
                return invalid("a number from 1 to 1000000");
            }
            options.maxConnections = static_cast<unsigned>(number);
        } else {  // --threads
            if (!ParseUnsigned(value, 1024, number)) {
                return invalid("a number from 0 to 1024");
            }
            options.threads = static_cast<unsigned>(number);
        }
    }
    return ParseResult::kRun;
}

std::string UsageText() {
    // The defaults and limits are spelled out by hand, so a change to them elsewhere has to be
    // repeated in this text.
    return "Usage: websterd [options]\n"
           "Serves dictd-format dictionaries over the webster protocol.\n"
           "\n"
           "  --listen ADDRESS        address to listen on (default 127.0.0.1)\n"
           "  --port N                port to listen on; 0 picks a free one (default 765)\n"
           "  --index NAME=PATH       serve the dictd database PATH.index with PATH.dict.dz\n"
           "                          or PATH.dict as index NAME; repeatable. Without it:\n"
           "                          dictionary=/usr/share/dictd/gcide and\n"
           "                          thesaurus=/usr/share/dictd/wn\n"
           "  --idle-timeout SECONDS  close a connection idle this long (default 3600)\n"
           "  --max-connections N     connections served at once (default 1000)\n"
           "  --threads N             event loops; 0 is one per core (default 0)\n"
           "  --help                  show this text\n"
           "\n"
           "Prints \"listening on ADDRESS:PORT\" once it accepts connections; stops on SIGINT\n"
           "or SIGTERM.\n";
}

}  // namespace websterd
