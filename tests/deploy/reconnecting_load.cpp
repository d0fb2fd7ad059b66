// ReconnectingLoad: a blocking socket and a thread for each connection, the figures in atomics
// that every thread adds to.

#include "tests/deploy/reconnecting_load.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "base/file_descriptor.h"

namespace websterd::test_support {
namespace {

// A reply that has not come by then will not come: the servers answer in microseconds, and
// HAProxy gives up on a replica far sooner.
constexpr std::chrono::seconds kReplyWait{10};
// Tries of one request, each on a connection opened anew.
constexpr int kMostTries = 100;

// Gives back an empty owner when any step fails, and the local owner then closes the half-made
// socket. The receive wait is set before connecting, so each later recv gives up after 10 seconds
// instead of blocking its thread for good.
base::FileDescriptor Connect(uint16_t port) {
    base::FileDescriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const timeval wait{static_cast<time_t>(kReplyWait.count()), 0};
    const int on = 1;
    if (!socket.Valid() ||
        ::setsockopt(socket.Get(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait) != 0 ||
        ::setsockopt(socket.Get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0 ||
        ::connect(socket.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        return {};
    }
    return socket;
}

// Run chooses by these whether a request is sent again, counted as lost or finished.
// kNoReplyInTime also covers a reply that began and then stalled.
enum class Outcome { kWhole, kClosedBeforeReply, kClosedMidReply, kNoReplyInTime };

// Sends the request and reads until its reply's mark; bytes holds what came.
Outcome Exchange(int socket, const std::string& request, std::string& bytes) {
    bytes.clear();
    // A short or failed send counts as a close before the reply, so the request is tried again.
    // MSG_NOSIGNAL turns a write to a closed connection into an error; SIGPIPE would end the whole
    // test process.
    if (::send(socket, request.data(), request.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(request.size())) {
        return Outcome::kClosedBeforeReply;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
        if (got > 0) {
            bytes.append(buffer, static_cast<size_t>(got));
            // Looking at the last byte received is enough because a connection has one request out
            // at a time: nothing follows the mark until the next request is sent.
            if (buffer[got - 1] == '\x80') {
                return Outcome::kWhole;
            }
            continue;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // The receive wait ran out. It applies to each recv, not to the whole reply, so a long
        // reply that keeps coming is not cut short.
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return Outcome::kNoReplyInTime;
        }
        // Reached on an orderly close (0) and on errors such as a reset; only whether a byte had
        // come tells the two outcomes apart.
        return bytes.empty() ? Outcome::kClosedBeforeReply : Outcome::kClosedMidReply;
    }
}

}  // namespace

// The counters only grow, so before must be an earlier reading of the same load; otherwise the
// unsigned differences wrap.
LoadFigures LoadFigures::Since(const LoadFigures& before) const {
    return {
        answered - before.answered, sentAgain - before.sentAgain,   cut - before.cut,
        wrong - before.wrong,       unanswered - before.unanswered, reconnects - before.reconnects};
}

ReconnectingLoad::ReconnectingLoad(uint16_t port, unsigned connections,
                                   std::vector<LoadRequest> requests)
    : port_(port), requests_(std::move(requests)) {
    // The index is captured by value, as the loop goes on changing it while the threads start.
    // requests must not be empty, since Run takes a remainder by its size.
    for (unsigned connection = 0; connection < connections; ++connection) {
        threads_.emplace_back([this, connection] { Run(connection); });
    }
}

ReconnectingLoad::~ReconnectingLoad() {
    Stop();
}

// Each thread looks at the flag between exchanges, so joining can last as long as a reply still
// awaited. Clearing the list lets the destructor call Stop again after a test already has: a
// thread cannot be joined twice.
void ReconnectingLoad::Stop() {
    stopping_.store(true);
    for (std::thread& thread : threads_) {
        thread.join();
    }
    threads_.clear();
}

// The counters are read one after another while threads may be adding, so the figures match one
// another exactly only after Stop.
LoadFigures ReconnectingLoad::Figures() const {
    return {answered_.load(), sentAgain_.load(),  cut_.load(),
            wrong_.load(),    unanswered_.load(), reconnects_.load()};
}

ReconnectingLoad::Clock::time_point ReconnectingLoad::LastAnsweredAfterAClose() const {
    return Clock::time_point(Clock::duration(lastAnsweredAfterAClose_.load()));
}

// count is a total since the load began, not a number of new answers; a caller wanting 3000 more
// adds them to the current total. Reaching count is enough, and it is looked at before the
// deadline.
bool ReconnectingLoad::WaitForAnswered(uint64_t count, std::chrono::milliseconds limit) const {
    const Clock::time_point deadline = Clock::now() + limit;
    while (answered_.load() < count) {
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void ReconnectingLoad::Run(unsigned connection) {
    base::FileDescriptor socket;
    // Spreads the connections over the list: with 8 requests, connection 10 starts at index 2, and
    // connections 0, 8 and 16 all start at index 0.
    size_t next = connection % requests_.size();
    int tries = 0;
    bool closedSinceAnswered = false;
    std::string bytes;
    while (!stopping_.load(std::memory_order_relaxed)) {
        const LoadRequest& request = requests_[next];
        if (!socket.Valid()) {
            socket = Connect(port_);
            // Counts every attempt, the first connection and failed ones included.
            reconnects_.fetch_add(1);
        }
        // A failed connect is treated as a close before the reply, so it uses up one of the
        // request's tries.
        const Outcome outcome = socket.Valid() ? Exchange(socket.Get(), request.line, bytes)
                                               : Outcome::kClosedBeforeReply;
        bool done = true;
        switch (outcome) {
            case Outcome::kWhole:
                (bytes == request.reply ? answered_ : wrong_).fetch_add(1);
                if (closedSinceAnswered) {
                    closedSinceAnswered = false;
                    const Clock::rep now = Clock::now().time_since_epoch().count();
                    // Keeps the latest time over all threads. A failed exchange reloads seen: with
                    // now 70 and seen 50, another thread storing 80 makes seen 80, and the loop
                    // ends without putting the older time back.
                    Clock::rep seen = lastAnsweredAfterAClose_.load();
                    while (seen < now &&
                           !lastAnsweredAfterAClose_.compare_exchange_weak(seen, now)) {
                    }
                }
                break;
            case Outcome::kClosedBeforeReply:
                socket.Reset();
                closedSinceAnswered = true;
                // Closes 1 to 99 leave done false, so the same request goes out on a new
                // connection; the 100th gives it up and moves on.
                done = ++tries >= kMostTries;
                (done ? unanswered_ : sentAgain_).fetch_add(1);
                break;
            case Outcome::kClosedMidReply:
                socket.Reset();
                closedSinceAnswered = true;
                // Not sent again: done stays true, and the loss is counted once.
                cut_.fetch_add(1);
                break;
            case Outcome::kNoReplyInTime:
                // The connection must go, or the late reply would be read as the answer to the
                // next request. closedSinceAnswered stays as it was, because the far side did not
                // close.
                socket.Reset();
                unanswered_.fetch_add(1);
                break;
        }
        if (done) {
            next = (next + 1) % requests_.size();
            tries = 0;
        }
    }
}

}  // namespace websterd::test_support
