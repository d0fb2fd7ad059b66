// A load driver for dictionary servers, webster or DICT (RFC 2229). Each of N persistent
// connections asks for one word's definition (in DICT with --match, the words that match it
// by that strategy), waits for the whole reply, and asks for the
// next, for a fixed time; the driver then prints the requests answered per second and the
// latencies. With --first-answer it instead starts the server command given after "--",
// measures the time until the first reply to one request is complete, and stops the server.
// It prints figures and judges nothing.
//
//   load_driver --protocol webster|dict --port N --words FILE [--connections N]
//               [--seconds S] [--warm-up S] [--threads N] [--database NAME]
//               [--match STRATEGY]
//   load_driver --protocol webster|dict --port N --word WORD --first-answer -- COMMAND...

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/file_descriptor.h"
#include "bench/load_protocol.h"

namespace load {
namespace {

using Clock = std::chrono::steady_clock;

struct Settings {
    Protocol protocol = Protocol::kWebster;
    uint16_t port = 0;
    std::string database = "gcide";
    std::string strategy;  // DICT: MATCH by this strategy instead of DEFINE
    std::vector<std::string> words;
    unsigned connections = 1;
    double seconds = 3;
    double warmUp = 0.5;
    unsigned threads = 8;  // the driver's own threads, each with a share of the connections
    bool firstAnswer = false;
    std::vector<std::string> command;
};

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "load_driver: %s\n", message.c_str());
    std::exit(2);
}

std::string Request(const Settings& settings, std::string_view word) {
    if (!settings.strategy.empty()) {
        return MatchRequest(settings.database, settings.strategy, word);
    }
    return DefineRequest(settings.protocol, settings.database, word);
}

// A connected loopback socket, or -1. The connect blocks, which on loopback is short; reads
// are made without blocking, and requests are small enough never to block.
int Connect(uint16_t port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

// One persistent connection of a worker.
struct Connection {
    explicit Connection(Protocol protocol) : scanner(protocol) {}

    int socket = -1;  // -1 once closed, or when it could not connect
    ReplyScanner scanner;
    size_t nextWord = 0;
    Clock::time_point sentAt;
    bool waiting = false;  // a request is out and its reply not yet complete
};

struct WorkerFigures {
    std::vector<uint64_t> latenciesNs;  // of replies completed in the measured time
    uint64_t replyBytes = 0;            // bytes of those replies
    uint64_t failures = 0;
    uint64_t closed = 0;
    uint64_t unfinished = 0;  // requests still waiting at the end
    uint64_t ungreeted = 0;   // DICT connections still waiting for the greeting at the end
};

class Worker {
  public:
    Worker(const Settings& settings, unsigned first, unsigned count)
        : settings_(settings), epoll_(::epoll_create1(EPOLL_CLOEXEC)) {
        for (unsigned i = 0; i < count; ++i) {
            Connection& connection = connections_.emplace_back(settings.protocol);
            // Connections start at different words, so that they do not ask in lockstep.
            connection.nextWord = (static_cast<size_t>(first + i) * 7919) % settings.words.size();
        }
    }

    void Run(Clock::time_point measureFrom, Clock::time_point measureTo) {
        for (size_t i = 0; i < connections_.size(); ++i) {
            Connection& connection = connections_[i];
            connection.socket = Connect(settings_.port);
            if (connection.socket < 0) {
                ++figures_.closed;
                continue;
            }
            epoll_event event{};
            event.events = EPOLLIN;
            event.data.u64 = i;
            ::epoll_ctl(epoll_.Get(), EPOLL_CTL_ADD, connection.socket, &event);
            if (connection.scanner.Greeted()) {
                SendNext(connection);
            }
        }
        std::vector<epoll_event> events(connections_.size() + 1);
        std::vector<char> bytes(256 * 1024);
        for (Clock::time_point now = Clock::now(); now < measureTo; now = Clock::now()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(measureTo - now);
            const int ready =
                ::epoll_wait(epoll_.Get(), events.data(), static_cast<int>(events.size()),
                             static_cast<int>(left.count()));
            const Clock::time_point at = Clock::now();
            for (int e = 0; e < ready; ++e) {
                Receive(connections_[events[e].data.u64], bytes, at, at >= measureFrom);
            }
        }
        for (Connection& connection : connections_) {
            figures_.unfinished += connection.waiting ? 1 : 0;
            figures_.ungreeted += connection.socket >= 0 && !connection.scanner.Greeted() ? 1 : 0;
            if (connection.socket >= 0) {
                ::close(connection.socket);
            }
        }
    }

    WorkerFigures& Figures() { return figures_; }

  private:
    void SendNext(Connection& connection) {
        const std::string request =
            Request(settings_, settings_.words[connection.nextWord++ % settings_.words.size()]);
        connection.sentAt = Clock::now();
        connection.waiting = true;
        // A short request always fits the empty send buffer of a connection in lockstep.
        if (::send(connection.socket, request.data(), request.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(request.size())) {
            Close(connection);
        }
    }

    void Receive(Connection& connection, std::vector<char>& bytes, Clock::time_point at,
                 bool measured) {
        if (connection.socket < 0) {
            return;
        }
        const ssize_t got = ::recv(connection.socket, bytes.data(), bytes.size(), MSG_DONTWAIT);
        if (got <= 0) {
            if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
                Close(connection);
            }
            return;
        }
        const ReplyScanner::Counts counts =
            connection.scanner.Scan(std::string_view(bytes.data(), static_cast<size_t>(got)));
        figures_.failures += static_cast<uint64_t>(counts.failures);
        if (measured) {
            figures_.replyBytes += static_cast<uint64_t>(got);
        }
        if (counts.replies > 0 && connection.waiting) {
            connection.waiting = false;
            if (measured) {
                figures_.latenciesNs.push_back(static_cast<uint64_t>(
                    std::chrono::duration_cast<std::chrono::nanoseconds>(at - connection.sentAt)
                        .count()));
            }
        }
        // The next request goes out once the reply, or the greeting, is complete.
        if (!connection.waiting && connection.scanner.Greeted()) {
            SendNext(connection);
        }
    }

    void Close(Connection& connection) {
        connection.waiting = false;
        ::close(connection.socket);
        connection.socket = -1;
        ++figures_.closed;
    }

    const Settings& settings_;
    base::FileDescriptor epoll_;
    std::vector<Connection> connections_;
    WorkerFigures figures_;
};

double Percentile(std::vector<uint64_t>& values, double fraction) {
    if (values.empty()) {
        return 0;
    }
    const size_t at = std::min(values.size() - 1, static_cast<size_t>(fraction * values.size()));
    std::nth_element(values.begin(), values.begin() + static_cast<ptrdiff_t>(at), values.end());
    return static_cast<double>(values[at]) / 1e6;
}

void RunLoad(const Settings& settings) {
    const unsigned workerCount = std::min(settings.connections, settings.threads);
    std::vector<std::unique_ptr<Worker>> workers;
    for (unsigned w = 0; w < workerCount; ++w) {
        const unsigned first = settings.connections * w / workerCount;
        const unsigned last = settings.connections * (w + 1) / workerCount;
        workers.push_back(std::make_unique<Worker>(settings, first, last - first));
    }
    const Clock::time_point start = Clock::now();
    const auto toDuration = [](double seconds) {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    };
    const Clock::time_point measureFrom = start + toDuration(settings.warmUp);
    const Clock::time_point measureTo = measureFrom + toDuration(settings.seconds);
    std::vector<std::thread> threads;
    for (const std::unique_ptr<Worker>& worker : workers) {
        threads.emplace_back(
            [&worker, measureFrom, measureTo] { worker->Run(measureFrom, measureTo); });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    WorkerFigures all;
    for (const std::unique_ptr<Worker>& worker : workers) {
        WorkerFigures& figures = worker->Figures();
        all.latenciesNs.insert(all.latenciesNs.end(), figures.latenciesNs.begin(),
                               figures.latenciesNs.end());
        all.replyBytes += figures.replyBytes;
        all.failures += figures.failures;
        all.closed += figures.closed;
        all.unfinished += figures.unfinished;
        all.ungreeted += figures.ungreeted;
    }
    const size_t answered = all.latenciesNs.size();
    std::printf(
        "connections=%u requests=%zu seconds=%.2f rps=%.0f p50_ms=%.3f p99_ms=%.3f "
        "reply_bytes_mean=%.0f failures=%llu closed=%llu unfinished=%llu ungreeted=%llu\n",
        settings.connections, answered, settings.seconds,
        static_cast<double>(answered) / settings.seconds, Percentile(all.latenciesNs, 0.50),
        Percentile(all.latenciesNs, 0.99),
        answered == 0 ? 0.0 : static_cast<double>(all.replyBytes) / static_cast<double>(answered),
        static_cast<unsigned long long>(all.failures), static_cast<unsigned long long>(all.closed),
        static_cast<unsigned long long>(all.unfinished),
        static_cast<unsigned long long>(all.ungreeted));
}

// One request on a fresh connection, waiting for the greeting first; true once its reply is
// complete.
bool AskOnce(const Settings& settings, int socket) {
    ReplyScanner scanner(settings.protocol);
    bool sent = false;
    for (;;) {
        if (!sent && scanner.Greeted()) {
            const std::string request = Request(settings, settings.words.front());
            if (::send(socket, request.data(), request.size(), MSG_NOSIGNAL) < 0) {
                return false;
            }
            sent = true;
        }
        char bytes[65536];
        const ssize_t got = ::recv(socket, bytes, sizeof bytes, 0);
        if (got <= 0) {
            return false;
        }
        if (scanner.Scan(std::string_view(bytes, static_cast<size_t>(got))).replies > 0 && sent) {
            return true;
        }
    }
}

// Starts the server command, and asks one word of it as soon as it accepts a connection.
void RunFirstAnswer(const Settings& settings) {
    std::vector<char*> argv;
    for (const std::string& argument : settings.command) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const Clock::time_point start = Clock::now();
    const pid_t server = ::fork();
    if (server == 0) {
        // The server's own output would be mixed into the figures this prints.
        if (std::freopen("/dev/null", "w", stdout) != nullptr) {
            ::execvp(argv[0], argv.data());
        }
        ::_exit(127);
    }
    const Clock::time_point giveUp = start + std::chrono::seconds(60);
    bool answered = false;
    while (!answered && Clock::now() < giveUp) {
        if (::waitpid(server, nullptr, WNOHANG) == server) {
            Fail("the server ended before it answered");
        }
        const int socket = Connect(settings.port);
        if (socket < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));  // not listening yet
            continue;
        }
        answered = AskOnce(settings, socket);
        ::close(socket);
    }
    const double firstAnswerMs =
        std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);
    if (!answered) {
        Fail("no answer within a minute");
    }
    std::printf("first_answer_ms=%.1f\n", firstAnswerMs);
}

Settings ParseArguments(int argc, char** argv) {
    Settings settings;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--") {
            settings.command.assign(argv + i + 1, argv + argc);
            break;
        }
        if (option == "--first-answer") {
            settings.firstAnswer = true;
            continue;
        }
        if (i + 1 == argc) {
            Fail("option " + option + " needs a value");
        }
        const std::string value = argv[++i];
        if (option == "--protocol") {
            if (value != "webster" && value != "dict") {
                Fail("--protocol is webster or dict");
            }
            settings.protocol = value == "dict" ? Protocol::kDict : Protocol::kWebster;
        } else if (option == "--port") {
            settings.port = static_cast<uint16_t>(std::atoi(value.c_str()));
        } else if (option == "--match") {
            settings.strategy = value;
        } else if (option == "--database") {
            settings.database = value;
        } else if (option == "--word") {
            settings.words.push_back(value);
        } else if (option == "--words") {
            std::ifstream file(value);
            for (std::string word; std::getline(file, word);) {
                if (!word.empty()) {
                    settings.words.push_back(word);
                }
            }
        } else if (option == "--connections") {
            settings.connections = static_cast<unsigned>(std::max(1, std::atoi(value.c_str())));
        } else if (option == "--threads") {
            settings.threads = static_cast<unsigned>(std::max(1, std::atoi(value.c_str())));
        } else if (option == "--seconds") {
            settings.seconds = std::atof(value.c_str());
        } else if (option == "--warm-up") {
            settings.warmUp = std::atof(value.c_str());
        } else {
            Fail("unknown option " + option);
        }
    }
    if (!settings.strategy.empty() && settings.protocol != Protocol::kDict) {
        Fail("--match is for --protocol dict");
    }
    if (settings.port == 0 || settings.words.empty() || settings.seconds <= 0 ||
        (settings.firstAnswer && settings.command.empty())) {
        Fail("needs --port, --word or --words, and with --first-answer a command after --");
    }
    return settings;
}

}  // namespace
}  // namespace load

int main(int argc, char** argv) {
    const load::Settings settings = load::ParseArguments(argc, argv);
    if (settings.firstAnswer) {
        load::RunFirstAnswer(settings);
    } else {
        load::RunLoad(settings);
    }
    return 0;
}
