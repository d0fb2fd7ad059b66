// Parses websterd's command line with getopt_long: every option has a long form that takes its
// value as "--port=N" or "--port N", and the common ones a short form.

#include "server/process/options.h"

#include <getopt.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace websterd {
namespace {

// Turns the argument list into ServiceOptions and writes the help text from that structure's own
// defaults. ParseOptions lets getopt_long pick out one option at a time and hands its value to a
// small parser, such as this one for whole numbers, which returns false unless the entire text
// fits. The codes in kOptions are what the switch in ParseOptions acts on, so a new option needs
// both. Values are stored as they are read, so an error leaves the earlier ones set. getopt_long
// works on process-wide globals, so two threads must not parse at once.
bool ParseUnsigned(std::string_view text, uint64_t maximum, uint64_t& value) {
    const char* end = text.data() + text.size();
    // from_chars takes no leading space or sign and reports overflow as a fault; "12x" ends before
    // the x, so stop differs from end. A number above maximum has already been written to value
    // when false is returned, so callers must not use it then.
    const auto [stop, fault] = std::from_chars(text.data(), end, value);
    return !text.empty() && fault == std::errc() && stop == end && value <= maximum;
}

// A default duration as the help text shows it: whole seconds.
std::string Seconds(std::chrono::milliseconds duration) {
    // duration_cast cuts the fraction off, so 1500 ms would read "1"; the default idle time-out of
    // one hour reads "3600".
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(duration).count());
}

// Seconds, with an optional fraction ("0.25"), so that tests can ask for short time-outs.
bool ParseSeconds(const std::string& text, std::chrono::milliseconds& value) {
    // stod by itself would skip leading spaces and accept a sign, "inf" or "nan". Asking for a
    // digit first refuses those, and ".5" too, which has to be written "0.5".
    if (text.empty() || !(text[0] >= '0' && text[0] <= '9')) {
        return false;
    }
    size_t used = 0;
    double seconds;
    try {
        // A number too large for a double, such as "1e999", makes stod throw; that becomes an
        // ordinary refusal here. used receives the count of characters read, so "5s" gives 1 of 2
        // and is turned down below.
        seconds = std::stod(text, &used);
    } catch (const std::exception&) {
        return false;
    }
    // 365 days, or 31,536,000 seconds. The bound also keeps the product with 1000 far inside what
    // llround can return.
    constexpr double kLongestSeconds = 365.0 * 24 * 3600;
    if (used != text.size() || !std::isfinite(seconds) || seconds <= 0 ||
        seconds > kLongestSeconds) {
        return false;
    }
    // "0.25" becomes 250 ms. "0.0004" would round to 0 although it is above zero, so the result is
    // raised to 1 ms and a stored time-out is never 0.
    value = std::chrono::milliseconds(std::max<int64_t>(1, std::llround(seconds * 1000)));
    return true;
}

// NAME=VALUE, neither empty; the value may hold '=' itself.
bool ParseNamed(std::string_view text, std::pair<std::string, std::string>& named) {
    // The first '=' divides the text, so "words=/srv/a=b" gives the name "words" and the value
    // "/srv/a=b".
    const size_t equals = text.find('=');
    // Refuses a text without '=', one that starts with it ("=x") and one with nothing after the
    // first ("x="). named is left untouched in these cases.
    if (equals == std::string_view::npos || equals == 0 || equals + 1 == text.size()) {
        return false;
    }
    named = {std::string(text.substr(0, equals)), std::string(text.substr(equals + 1))};
    return true;
}

// "PORT", "ADDRESS:PORT" or "[IPV6]:PORT".
bool ParseMetricsAddress(std::string_view text, ServiceOptions::MetricsAddress& metrics) {
    // The last colon separates the port: "[::1]:9100" splits into "[::1]" and "9100". Without a
    // colon the whole text is the port and address stays empty.
    const size_t colon = text.rfind(':');
    std::string_view address;
    std::string_view port = text;
    if (colon != std::string_view::npos) {
        address = text.substr(0, colon);
        port = text.substr(colon + 1);
        // Both brackets must be there, so the text has at least two characters and cutting one
        // from each end is valid. "[]" becomes empty and is refused just below.
        const bool bracketed = address.starts_with('[') && address.ends_with(']');
        if (bracketed) {
            address = address.substr(1, address.size() - 2);
        }
        // An IPv6 address needs its brackets, or its last colon would be taken for the port's.
        if (address.empty() || (!bracketed && address.find_first_of("[]:") != address.npos)) {
            // Reached for ":9100", which has a colon but no address, and for "::1:9100", where the
            // part before the last colon still holds colons outside brackets.
            return false;
        }
    }
    // The port goes into a wide variable first, so that 70000 is seen as too large instead of
    // wrapping to 4464 in 16 bits. metrics is written only once the port has passed.
    uint64_t number = 0;
    if (!ParseUnsigned(port, std::numeric_limits<uint16_t>::max(), number)) {
        return false;
    }
    // With a bare port the address already in metrics stays, which for a fresh MetricsAddress is
    // loopback.
    if (!address.empty()) {
        metrics.address = std::string(address);
    }
    metrics.port = static_cast<uint16_t>(number);
    return true;
}

// In megabytes. Shifted left by 20 bits, the largest value is 2^36 bytes. The error text for
// --reply-cache spells the same number out and has to change along with it.
constexpr uint64_t kMostReplyCacheMegabytes = 65536;

// Options without a short form are told apart by values above any character.
enum LongOnly : int {
    // The names below count up from 256. Each needs its entry in kOptions, because OptionName
    // turns a value it cannot find there into a single char, which would garble a number this
    // large.
    kIdleTimeout = 256,
    kReplyCache,
    kUpstreamMaxAge,
    kUpstreamTimeout,
    kUpstreamConnectTimeout,
    kUpstreamFirstLineTimeout,
    kUpstreamReplyTimeout,
    kUpstreamBackOff,
    kFirstRequestTimeout,
    kMaxConnectionsPerPeer,
    kDrainTimeout,
    kDatabase,
    kDictdFolderOption,
    kDictdOrderOption,
    kMetrics,
    kDictPort,
};

// A null third field makes getopt_long return the fourth, which the switch in ParseOptions tests.
// Letters used here must also stand in kShortOptions, with a ':' after those that take a value.
// getopt_long accepts unambiguous shortened names too, so "--drain=3" works, and a new option with
// a similar start can make such a short form ambiguous. The entry of zeros ends the table.
constexpr option kOptions[] = {
    {"listen", required_argument, nullptr, 'l'},
    {"port", required_argument, nullptr, 'p'},
    {"dict-port", required_argument, nullptr, kDictPort},
    {"database", required_argument, nullptr, kDatabase},
    {"index", required_argument, nullptr, 'i'},
    {"config", required_argument, nullptr, 'c'},
    {"dictd-folder", required_argument, nullptr, kDictdFolderOption},
    {"dictd-order", required_argument, nullptr, kDictdOrderOption},
    {"idle-timeout", required_argument, nullptr, kIdleTimeout},
    {"first-request-timeout", required_argument, nullptr, kFirstRequestTimeout},
    {"max-connections", required_argument, nullptr, 'm'},
    {"max-connections-per-peer", required_argument, nullptr, kMaxConnectionsPerPeer},
    {"threads", required_argument, nullptr, 't'},
    {"user", required_argument, nullptr, 'u'},
    {"reply-cache", required_argument, nullptr, kReplyCache},
    {"upstream-max-age", required_argument, nullptr, kUpstreamMaxAge},
    {"upstream-timeout", required_argument, nullptr, kUpstreamTimeout},
    {"upstream-connect-timeout", required_argument, nullptr, kUpstreamConnectTimeout},
    {"upstream-first-line-timeout", required_argument, nullptr, kUpstreamFirstLineTimeout},
    {"upstream-reply-timeout", required_argument, nullptr, kUpstreamReplyTimeout},
    {"upstream-backoff", required_argument, nullptr, kUpstreamBackOff},
    {"drain-timeout", required_argument, nullptr, kDrainTimeout},
    {"metrics", required_argument, nullptr, kMetrics},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};
// '+' stops at the first argument that is not an option, whatever POSIXLY_CORRECT says; ':'
// tells a missing value apart from an unknown option.
constexpr char kShortOptions[] = "+:l:p:i:c:m:t:u:hV";

// "--port" for the option getopt_long returned as value, as the user would know it.
std::string OptionName(int value) {
    // Short options are in the table as well, so a bad value after "-p" is reported under
    // "--port". The closing entry has no name and must be skipped before one is built from it.
    for (const option& known : kOptions) {
        if (known.name != nullptr && known.val == value) {
            return std::string("--") + known.name;
        }
    }
    return std::string("-") + static_cast<char>(value);
}

// getopt_long keeps its place in globals; this runs it over a copy of the arguments so that
// parsing can be repeated (tests do) and leaves the caller's strings alone.
class ArgumentVector {
  public:
    // The first string takes the place of the program name, which getopt_long skips; the real
    // arguments start at index 1.
    explicit ArgumentVector(const std::vector<std::string>& arguments) : strings_{"websterd"} {
        strings_.insert(strings_.end(), arguments.begin(), arguments.end());
        // Pointers are taken only after the last string is in place: growing the vector moves the
        // strings, and a short string keeps its characters inside itself, so earlier pointers
        // would dangle. For the same reason an ArgumentVector must not be copied, as the copy's
        // pointers would lead into the first object.
        for (std::string& argument : strings_) {
            pointers_.push_back(argument.data());
        }
        // An argument array ends with a null pointer by convention. Count() leaves it out, as argc
        // does.
        pointers_.push_back(nullptr);
    }
    int Count() const { return static_cast<int>(strings_.size()); }
    char** Get() { return pointers_.data(); }
    // Indexing by optind names the right argument because the '+' in kShortOptions keeps
    // getopt_long from reordering the pointers, so they stay in step with strings_.
    const std::string& operator[](int i) const { return strings_[i]; }

  private:
    std::vector<std::string> strings_;
    std::vector<char*> pointers_;
};

}  // namespace

// Writes only the fields whose options are given, so the caller passes in a structure that holds
// the defaults. When an option is repeated the last value wins, except that --index and --database
// add to their lists. Arguments are judged from left to right: "--help --port=x" shows the help,
// while "--port=x --help" is an error.
ParseResult ParseOptions(const std::vector<std::string>& arguments, ServiceOptions& options,
                         std::string& error) {
    ArgumentVector argv(arguments);
    optind = 0;  // 0, not 1: glibc then also forgets its place inside a group of short options
    opterr = 0;  // the errors below say it in the program's own words
    for (;;) {
        // Gives -1 at the end of the arguments, at the first one that is not an option, and after
        // "--". The check behind the loop tells whether anything was left over.
        const int found = getopt_long(argv.Count(), argv.Get(), kShortOptions, kOptions, nullptr);
        if (found == -1) {
            break;
        }
        if (found == '?') {
            // optopt is the option for a known long option given a value it does not take.
            const std::string& given = argv[optind - 1];
            // Three cases, tried in this order. "--help=x" sets optopt to 'h' and the argument
            // starts with "--", so the option takes no value. "-x" sets optopt to 'x' but starts
            // with a single dash, so the letter is unknown. "--foo" leaves optopt at 0 and is
            // quoted as it was typed.
            error = optopt != 0 && given.starts_with("--")
                        ? "option " + OptionName(optopt) + " takes no value"
                    : optopt != 0 ? "unknown option -" + std::string(1, static_cast<char>(optopt))
                                  : "unknown option " + given;
            return ParseResult::kError;
        }
        // Comes up only when the arguments end before the value, as with a final "--port".
        // Otherwise the next argument is taken even if it looks like an option: "--port --user=x"
        // is reported as the invalid value "--user=x" for --port.
        if (found == ':') {
            error = "option " + OptionName(optopt) + " needs a value";
            return ParseResult::kError;
        }
        if (found == 'h') {
            return ParseResult::kShowHelp;
        }
        if (found == 'V') {
            return ParseResult::kShowVersion;
        }
        // optarg is null for an option without a value, and a string cannot be built from null.
        // Such options, as help and version are, have to be dealt with above this line.
        const std::string value = optarg;
        // Fills error and returns kError in one step, so that a case can leave with "return
        // invalid(...)". For "--port=abc" the text is: invalid value "abc" for --port (expected a
        // port from 0 to 65535).
        const auto invalid = [&](std::string_view expected) {
            error = "invalid value \"" + value + "\" for " + OptionName(found) + " (expected " +
                    std::string(expected) + ")";
            return ParseResult::kError;
        };
        // Declared ahead of the switch because the cases share it, and a jump to a later case
        // label may not pass over an initialised variable. Cases that declare their own objects
        // have braces for the same reason.
        uint64_t number = 0;
        // There is no default branch: an option listed in kOptions without a case here would be
        // accepted and silently ignored.
        switch (found) {
            case 'l':
                // "--listen=" does deliver a value, an empty one, which getopt_long does not count
                // as missing. Nothing else about the address is checked at this point.
                if (value.empty()) {
                    return invalid("an address");
                }
                options.listenAddress = value;
                break;
            case 'p':
                if (!ParseUnsigned(value, std::numeric_limits<uint16_t>::max(), number)) {
                    return invalid("a port from 0 to 65535");
                }
                options.port = static_cast<uint16_t>(number);
                break;
            case kDictPort:
                if (!ParseUnsigned(value, std::numeric_limits<uint16_t>::max(), number)) {
                    return invalid("a port from 0 to 65535");
                }
                // Assigning makes the optional hold a value, so "--dict-port=0" (any free port)
                // stays distinct from the option not being given at all.
                options.dictPort = static_cast<uint16_t>(number);
                break;
            case 'i': {
                std::pair<std::string, std::string> index;
                // The value has to pass as a path or as a list of databases; the pair is stored as
                // given, without noting which of the two it was. Repeated names are not looked for
                // here.
                if (!ParseNamed(value, index) ||
                    !(IsDatabasePath(index.second) || IsDatabaseList(index.second))) {
                    // The inner parentheses complete the pair that invalid() puts around its text,
                    // so the message ends in "(expected NAME=PATH) or (NAME=DB[,DB...])".
                    return invalid("NAME=PATH) or (NAME=DB[,DB...]");
                }
                options.indexes.push_back(std::move(index));
                break;
            }
            case kDatabase: {
                std::pair<std::string, std::string> database;
                // Only the shape is checked: a name and a value, neither empty. A wrong path does
                // not show up during parsing.
                if (!ParseNamed(value, database)) {
                    return invalid("NAME=PATH");
                }
                options.databases.push_back(std::move(database));
                break;
            }
            case 'c':
                if (value.empty()) {
                    return invalid("a file");
                }
                options.configurationFile = value;
                // Set even if the path equals the default, since comparing the two strings later
                // could not tell a file that was asked for from the one that need not exist.
                options.configurationFileGiven = true;
                break;
            // The two options share a case because they differ only in the field and the wording.
            // The conditional below yields the chosen member itself, not a copy, so the assignment
            // lands in options.
            case kDictdFolderOption:
            case kDictdOrderOption:
                if (value.empty()) {
                    return invalid(found == kDictdFolderOption ? "a folder" : "a file");
                }
                (found == kDictdFolderOption ? options.databaseFolder : options.orderFile) = value;
                break;
            case kIdleTimeout:
                // ParseSeconds writes its result only on success, so a refused value leaves the
                // time-out as it was.
                if (!ParseSeconds(value, options.idleTimeout)) {
                    return invalid("a number of seconds above 0");
                }
                break;
            case kFirstRequestTimeout: {
                // Still read, so that a command line written for it keeps starting the server.
                std::chrono::milliseconds retired{};
                // The value is still checked and then dropped, so "--first-request-timeout=abc"
                // remains an error. Each accepted use adds a notice, and giving the option twice
                // adds two.
                if (!ParseSeconds(value, retired)) {
                    return invalid("a number of seconds above 0");
                }
                options.notices.push_back(
                    "--first-request-timeout is retired and has no effect: a connection that "
                    "sends nothing stays until --idle-timeout, and when slots run short the one "
                    "that has waited longest is closed first");
                break;
            }
            case kMetrics: {
                ServiceOptions::MetricsAddress metrics;
                if (!ParseMetricsAddress(value, metrics)) {
                    return invalid("[ADDRESS:]PORT");
                }
                options.metrics = metrics;
                break;
            }
            case kDrainTimeout:
                if (!ParseSeconds(value, options.drainTimeout)) {
                    return invalid("a number of seconds above 0");
                }
                break;
            case 'm':
                // ParseUnsigned knows only an upper bound, so 0 has to be refused separately.
                if (!ParseUnsigned(value, 1'000'000, number) || number == 0) {
                    return invalid("a number from 1 to 1000000");
                }
                options.maxConnections = static_cast<unsigned>(number);
                break;
            case kMaxConnectionsPerPeer:
                if (!ParseUnsigned(value, 1'000'000, number) || number == 0) {
                    return invalid("a number from 1 to 1000000");
                }
                options.maxConnectionsPerPeer = static_cast<unsigned>(number);
                break;
            case 't':
                // Here 0 passes, because it stands for one event loop per core.
                if (!ParseUnsigned(value, 1024, number)) {
                    return invalid("a number from 0 to 1024");
                }
                options.threads = static_cast<unsigned>(number);
                break;
            case 'u':
                if (value.empty()) {
                    return invalid("a user name");
                }
                options.user = value;
                break;
            case kReplyCache:
                if (!ParseUnsigned(value, kMostReplyCacheMegabytes, number)) {
                    return invalid("a number of megabytes from 0 to 65536");
                }
                // Megabytes to bytes: 64 becomes 67,108,864. The cast comes before the shift so
                // that the shift is done in the type of the field; UsageText shifts back by the
                // same 20 bits.
                options.replyCacheBytes = static_cast<size_t>(number) << 20;
                break;
            case kUpstreamMaxAge:
                // The product is 31,536,000, the number spelled out in the message below. 0 is
                // accepted.
                if (!ParseUnsigned(value, 365u * 24 * 60 * 60, number)) {
                    return invalid("a number of seconds from 0 to 31536000");
                }
                options.upstreamMaxAge = std::chrono::seconds(number);
                break;
            case kUpstreamTimeout:
            case kUpstreamConnectTimeout:
            case kUpstreamFirstLineTimeout:
            case kUpstreamReplyTimeout:
                if (!ParseUnsigned(value, 600'000, number) || number == 0) {
                    return invalid("a number of milliseconds from 1 to 600000");
                }
                // The timeout declared in this condition is in scope in the else branches too.
                // Each option writes its own field and the general one is not copied into the
                // other three, so "--upstream-connect-timeout=500 --upstream-timeout=2000" keeps
                // 500 for the connect.
                if (const std::chrono::milliseconds timeout(number); found == kUpstreamTimeout) {
                    options.upstreamTimeout = timeout;
                } else if (found == kUpstreamConnectTimeout) {
                    options.upstreamConnectTimeout = timeout;
                } else if (found == kUpstreamFirstLineTimeout) {
                    options.upstreamFirstLineTimeout = timeout;
                } else {
                    options.upstreamReplyTimeout = timeout;
                }
                break;
            case kUpstreamBackOff:
                // Unlike the upstream time-outs above, a back-off of 0 is accepted; the upper
                // bound is one hour in milliseconds.
                if (!ParseUnsigned(value, 3'600'000, number)) {
                    return invalid("a number of milliseconds from 0 to 3600000");
                }
                options.upstreamBackOff = std::chrono::milliseconds(number);
                break;
        }
    }
    // optind is the index of the first argument that was not consumed. For "serve --port=1" that
    // is "serve", and the option after it has not been looked at.
    if (optind < argv.Count()) {
        error = "unexpected argument " + argv[optind];
        return ParseResult::kError;
    }
    return ParseResult::kRun;
}

std::string UsageText() {
    // The defaults shown are the options' own, so that the text cannot drift from them.
    const ServiceOptions d;
    // Adjacent literals are joined before any + applies, so a + is needed only around an inserted
    // value; starting from a std::string makes the first + a concatenation. Each default must
    // appear in the unit its option takes: replyCacheBytes is shifted down to megabytes, the idle
    // and drain time-outs go through Seconds, and the upstream waits print their count of
    // milliseconds as it is.
    return std::string("Usage: websterd [options]\n") +
           "Serves dictd-format dictionaries over the webster protocol, and over DICT.\n"
           "\n"
           "  -l, --listen=ADDRESS         address to listen on (default " +
           d.listenAddress +
           ")\n"
           "  -p, --port=N                 port to listen on; 0 picks a free one (default " +
           std::to_string(d.port) +
           ")\n"
           "      --dict-port=N            also serve DICT (RFC 2229) on this port of the same\n"
           "                               address; 0 picks a free one (default: no DICT)\n"
           "      --database=NAME=PATH     serve the dictd database PATH.index with\n"
           "                               PATH.dict.dz or PATH.dict as NAME; repeatable.\n"
           "                               A PATH dict://HOST[:PORT][,HOST...]/DB serves\n"
           "                               database DB of that DICT server (the hosts tried\n"
           "                               in order) as NAME, and as webster index NAME\n"
           "                               Without it, every database installed in the\n"
           "                               dictd folder, in the order of dictd's order file\n"
           "  -i, --index=NAME=DB[,DB...]  webster index NAME answers from these databases,\n"
           "                               the first that has a word defining it; without\n"
           "                               it, dictionary=gcide and the other English\n"
           "                               dictionaries, thesaurus=wn\n"
           "  -i, --index=NAME=PATH        serve the database PATH alone as index NAME (and\n"
           "                               as database NAME); it must load. Naming one turns\n"
           "                               the search and the default indexes off\n"
           "  -c, --config=FILE            read database and index lines from FILE (default\n"
           "                               " +
           d.configurationFile +
           ", if it exists)\n"
           "      --dictd-folder=DIR       where installed databases lie (" +
           d.databaseFolder +
           ")\n"
           "      --dictd-order=FILE       their order (default " +
           d.orderFile +
           ")\n"
           "      --idle-timeout=SECONDS   close a connection idle this long (default " +
           Seconds(d.idleTimeout) +
           ")\n"
           "      --first-request-timeout=SECONDS\n"
           "                               retired; accepted and ignored\n"
           "  -m, --max-connections=N      connections served at once (default " +
           std::to_string(d.maxConnections) +
           ")\n"
           "      --max-connections-per-peer=N\n"
           "                               connections from one address (default " +
           std::to_string(d.maxConnectionsPerPeer) +
           "); at a\n"
           "                               limit, the longest silent or idle one is closed\n"
           "  -t, --threads=N              event loops; 0 is one per core (default " +
           std::to_string(d.threads) +
           ")\n"
           "  -u, --user=NAME              started as root: serve as this unprivileged user,\n"
           "                               switched to once the port is bound (required)\n"
           "      --reply-cache=MEGABYTES  keep finished replies up to this size; 0 keeps\n"
           "                               none (default " +
           std::to_string(d.replyCacheBytes >> 20) +
           ")\n"
           "      --upstream-max-age=SECONDS  keep replies from DICT servers this long\n"
           "                               (default " +
           std::to_string(d.upstreamMaxAge.count()) +
           ")\n"
           "      --upstream-timeout=MS    the longest wait for a DICT server's connect,\n"
           "                               its first reply line and its whole reply\n"
           "                               (default " +
           std::to_string(d.upstreamTimeout.count()) +
           ")\n"
           "      --upstream-connect-timeout=MS  the same for the connect and banner alone\n"
           "      --upstream-first-line-timeout=MS  for a reply's first line alone, from\n"
           "                               when its request was sent\n"
           "      --upstream-reply-timeout=MS  for the whole reply alone, from when its\n"
           "                               request was asked\n"
           "      --upstream-backoff=MS    how long a DICT server that failed is passed\n"
           "                               over before it is tried again (default " +
           std::to_string(d.upstreamBackOff.count()) +
           ")\n"
           "      --drain-timeout=SECONDS  after a stop signal, time left to the requests\n"
           "                               already received before the rest is cut\n"
           "                               (default " +
           Seconds(d.drainTimeout) +
           ")\n"
           "      --metrics=[ADDRESS:]PORT serve Prometheus metrics over HTTP at\n"
           "                               /metrics (address " +
           ServiceOptions::MetricsAddress{}.address +
           " unless given;\n"
           "                               port 0 picks a free one; default off)\n"
           "  -h, --help                   show this text\n"
           "  -V, --version                show the version\n"
           "\n"
           "Prints \"listening on ADDRESS:PORT\" once it accepts connections (and\n"
           "\"metrics on ADDRESS:PORT\" with --metrics, \"listening for DICT on\n"
           "ADDRESS:PORT\" with --dict-port). SIGINT or SIGTERM\n"
           "drains: no new connection is taken, each open one is closed once its requests\n"
           "are answered, and a second signal ends at once. SIGHUP reads the configuration\n"
           "file, looks for installed databases again and loads them anew without\n"
           "dropping a connection.\n"
           "Started by systemd with sockets handed over (LISTEN_FDS), it serves those\n"
           "instead of --listen and --port, DICT on those named dict (LISTEN_FDNAMES).\n"
           "Exit status: 0 after a stop, 1 when it cannot start, 2 for a bad command line.\n";
}

std::string VersionText() {
    // WEBSTERD_VERSION has to be a macro for a quoted string: it is joined to its neighbours as
    // one literal at compile time, and a bare number would not compile.
    return "websterd " WEBSTERD_VERSION
           "\n"
           "Copyright (c) 2026 The Lexidor developers\n"
           "Licensed under the MIT License.\n";
}

}  // namespace websterd
