/*
 * A single thread holds all conversations with the upstream servers. Ask queues a request under
 * the mutex and wakes that thread through an eventfd; Run hands the queued requests to the Worker,
 * polls its sockets and lets it act on what happened. A request is routed to the first of its
 * hosts that is not being skipped, waits there for a connection, and is matched with its reply by
 * order alone. When a connection is dropped, its requests are sent again or move on to their next
 * host, and a request with no host left gets its last failure. The callbacks run on that thread.
 */
#include "server/upstream/upstream_client.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <utility>

namespace websterd {

using Clock = std::chrono::steady_clock;

// Moved from queue to queue and never copied into two, so that it is answered from one place. Its
// host index only grows, which bounds how often it can be passed on.
struct UpstreamClient::Request {
    std::vector<UpstreamHost> hosts;
    size_t host = 0;  // the one being tried
    std::string command;
    UpstreamDone done;  // empty for the CLIENT a connection sends of its own
    std::string lastFailure;
    Clock::time_point asked;  // its reply is due within the whole-reply time-out from here
    // Set when the command is queued for output, not when the socket takes it; the first-line
    // time-out runs from here.
    Clock::time_point sent;
    bool resent = false;  // sent again once already, after its connection was found closed
};

namespace {

std::string ErrorText(int error) {
    return std::strerror(error);
}

}  // namespace

// The thread's own state: every host's connections and waiting requests. Only Run's thread
// touches it.
class UpstreamClient::Worker {
  public:
    explicit Worker(const UpstreamSettings& settings) : settings_(settings) {}

    // The time asked is stamped here once and kept through every later host, so moving on gives a
    // request no extra time.
    void Take(Request request) {
        const auto now = Clock::now();
        request.asked = now;
        Route(std::move(request), now);
    }

    // Fills fds with what to watch (after the first, which the caller owns) and returns the
    // time until the nearest deadline.
    int Prepare(std::vector<pollfd>& fds, Clock::time_point now);
    void Handle(const std::vector<pollfd>& fds, Clock::time_point now);
    void FailEverything(const std::string& why);

  private:
    // Requests are given only to a connection in kReady, which it reaches once the banner has been
    // read and accepted.
    enum class Phase { kConnecting, kGreeting, kReady };
    // An invalid socket marks a connection as dropped. It stays in its host's list until the next
    // sweep, so code that walks the list must skip it.
    struct Connection {
        base::FileDescriptor socket;
        Phase phase = Phase::kConnecting;
        DictReplyReader reader;
        std::string output;
        std::deque<Request> sent;  // in the order their replies come
        Clock::time_point opened;
        size_t replies = 0;  // replies read, the banner among them
    };
    struct Host {
        UpstreamHost address;
        std::vector<std::unique_ptr<Connection>> connections;
        // Requests not yet given to a connection. A connection's own CLIENT goes straight into its
        // sent queue and never waits here.
        std::deque<Request> waiting;
        // Counts drops of ready connections that are blamed on the host; a reply to a real request
        // sets it back to 0.
        int failuresInARow = 0;
        Clock::time_point skippedUntil{};
        std::string lastFailure;
    };
    // With kHost a drop counts against the host and its requests move on. With kNone they may go
    // once more to the same host.
    enum class Blame { kHost, kNone };

    Host& HostFor(const UpstreamHost& address);
    void Route(Request request, Clock::time_point now);
    void Dispatch(Host& host, Clock::time_point now);
    bool Open(Host& host, Clock::time_point now);
    void Send(Connection& connection, Request request, Clock::time_point now);
    void Readable(Host& host, Connection& connection, Clock::time_point now);
    void Writable(Host& host, Connection& connection, Clock::time_point now);
    void ReplyRead(Host& host, Connection& connection, DictReply reply, Clock::time_point now);
    // Closes the connection; its requests go on to their next host or fail with why.
    void Drop(Host& host, Connection& connection, const std::string& why, Blame blame,
              Clock::time_point now);
    void Failed(Request request, const std::string& why, Clock::time_point now);
    void ExpireWaiting(Host& host, Clock::time_point now);
    std::optional<Clock::time_point> Deadline(const Connection& connection) const;

    // Refers to the client's own settings, which outlive the worker because the client joins the
    // thread before its members go.
    const UpstreamSettings& settings_;
    std::map<std::pair<std::string, uint16_t>, std::unique_ptr<Host>> hosts_;
    std::vector<std::pair<Host*, Connection*>> watched_;  // in the order of Prepare's fds
};

// The first mention of a name and port leaves a null entry in the map, which is filled here; later
// requests for the same pair share its connections and its back-off.
UpstreamClient::Worker::Host& UpstreamClient::Worker::HostFor(const UpstreamHost& address) {
    auto& host = hosts_[{address.name, address.port}];
    if (!host) {
        host = std::make_unique<Host>();
        host->address = address;
    }
    return *host;
}

// Puts the request in the queue of the first host, from its current one on, that is not being
// skipped. When none is left, done gets the last failure noted, or "no upstream host" if the list
// was empty from the start.
void UpstreamClient::Worker::Route(Request request, Clock::time_point now) {
    while (request.host < request.hosts.size()) {
        Host& host = HostFor(request.hosts[request.host]);
        if (now >= host.skippedUntil) {
            host.waiting.push_back(std::move(request));
            Dispatch(host, now);
            return;
        }
        // The cast cuts off the fraction, so 1 is added: 2.3 seconds left reads as 3, and the
        // message never says 0.
        const auto left =
            std::chrono::duration_cast<std::chrono::seconds>(host.skippedUntil - now).count() + 1;
        request.lastFailure = HostText(host.address) + ": not tried for " + std::to_string(left) +
                              " s after failing (" + host.lastFailure + ")";
        ++request.host;
    }
    if (request.done) {
        request.done(
            {nullptr, request.lastFailure.empty() ? "no upstream host" : request.lastFailure});
    }
}

// Hands out waiting requests, oldest first, until the queue is empty or no connection can take
// one. Among ready connections the one with the fewest requests in flight is chosen, as long as it
// is below the pipeline depth.
void UpstreamClient::Worker::Dispatch(Host& host, Clock::time_point now) {
    while (!host.waiting.empty()) {
        Connection* best = nullptr;
        // One connection in the making holds off the next, so a burst of requests does not open
        // the whole pool at once.
        bool connecting = false;
        for (const auto& connection : host.connections) {
            if (!connection->socket.Valid()) {
                continue;
            }
            if (connection->phase != Phase::kReady) {
                connecting = true;
                continue;
            }
            if (connection->sent.size() < settings_.pipelineDepth &&
                (!best || connection->sent.size() < best->sent.size())) {
                best = connection.get();
            }
        }
        // A connection with nothing in flight takes the request at once; else a new one is
        // opened while the pool has room, and the request goes to whichever is ready first.
        if (!best || !best->sent.empty()) {
            // Dropped connections are still in the list and must not use up the pool's room.
            const auto open =
                std::count_if(host.connections.begin(), host.connections.end(),
                              [](const auto& connection) { return connection->socket.Valid(); });
            if (!connecting && static_cast<size_t>(open) < settings_.connectionsPerHost) {
                if (!Open(host, now)) {
                    return;  // the host's requests have gone on or failed
                }
                // With a ready connection at hand the request does not wait for the new one. The
                // pointer in best still holds after Open, since growing the list moves the
                // unique_ptrs and not the connections.
                if (!best) {
                    return;
                }
            } else if (!best) {
                return;
            }
        }
        Request request = std::move(host.waiting.front());
        host.waiting.pop_front();
        Send(*best, std::move(request), now);
    }
}

// Starts a connect without waiting for it; how it ended is read in Handle. On failure it returns
// false after Drop has put the host in back-off and emptied its waiting queue, so the caller must
// not go on with that queue.
bool UpstreamClient::Worker::Open(Host& host, Clock::time_point now) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(host.address.port);
    const int lookup = getaddrinfo(host.address.name.c_str(), port.c_str(), &hints, &found);
    std::string why;
    auto connection = std::make_unique<Connection>();
    connection->reader = DictReplyReader(settings_.replyLimits);
    connection->opened = now;
    if (lookup != 0) {
        why = std::string("cannot look the host up: ") + gai_strerror(lookup);
    } else {
        const int fd = socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            why = "socket: " + ErrorText(errno);
        } else {
            connection->socket = base::FileDescriptor(fd);
            const int one = 1;
            // Commands are short, and without this TCP could hold one back until earlier data is
            // acknowledged.
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            // EINPROGRESS is the usual answer of a non-blocking socket and means that the connect
            // is under way.
            if (connect(fd, found->ai_addr, found->ai_addrlen) != 0 && errno != EINPROGRESS) {
                why = "connect: " + ErrorText(errno);
            }
        }
        // Only now, since ai_addr points into this list.
        freeaddrinfo(found);
    }
    // A failed connection is added as well, because Drop works on a connection of the host; the
    // next sweep removes it.
    host.connections.push_back(std::move(connection));
    if (!why.empty()) {
        Drop(host, *host.connections.back(), why, Blame::kHost, now);
        return false;
    }
    return true;
}

// Nothing is written to the socket here: Prepare sees the output and asks for POLLOUT, and
// Writable sends it. The command and the request must be appended together, as replies are matched
// by their order.
void UpstreamClient::Worker::Send(Connection& connection, Request request, Clock::time_point now) {
    connection.output += request.command;
    connection.output += "\r\n";
    request.sent = now;
    connection.sent.push_back(std::move(request));
}

// Each connection is added to fds and to watched_ in the same step, so that watched_[i] belongs to
// fds[i + 1], and Handle relies on this.
int UpstreamClient::Worker::Prepare(std::vector<pollfd>& fds, Clock::time_point now) {
    watched_.clear();
    std::optional<Clock::time_point> nearest;
    for (auto& [key, host] : hosts_) {
        // Taking new requests may have dropped connections since the last sweep, and those have no
        // descriptor to poll.
        std::erase_if(host->connections,
                      [](const auto& connection) { return !connection->socket.Valid(); });
        for (auto& connection : host->connections) {
            // POLLOUT is asked for only while a connect is pending or output is left; an idle
            // socket is nearly always writable and would keep poll from sleeping.
            short events = POLLIN;
            if (connection->phase == Phase::kConnecting || !connection->output.empty()) {
                events = connection->phase == Phase::kConnecting ? POLLOUT : POLLIN | POLLOUT;
            }
            fds.push_back({connection->socket.Get(), events, 0});
            watched_.emplace_back(host.get(), connection.get());
            if (const auto deadline = Deadline(*connection)) {
                nearest = nearest ? std::min(*nearest, *deadline) : *deadline;
            }
        }
        // A request without a connection has no socket to wake the thread, so its own due time
        // must.
        for (const Request& request : host->waiting) {
            const auto due = request.asked + settings_.wholeReplyTimeout;
            nearest = nearest ? std::min(*nearest, due) : due;
        }
    }
    if (!nearest) {
        // No deadline at all: poll then sleeps until a socket or the wake descriptor has
        // something.
        return -1;
    }
    // Rounded up, since 0.4 ms cut to 0 would make poll return at once, over and over, until the
    // deadline. One already past gives 0.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*nearest - now).count();
    return static_cast<int>(std::max<long long>(0, wait));
}

// Replies come in order, so only the oldest request in flight sets the limit, and an idle ready
// connection has none. Say the first line is due in 5 s and the whole reply in 30 s: a request
// asked at 0 and sent at 20 must see a first byte by 25, and once the reply has started, its end
// by 30.
std::optional<Clock::time_point> UpstreamClient::Worker::Deadline(
    const Connection& connection) const {
    if (connection.phase == Phase::kConnecting) {
        return connection.opened + settings_.connectTimeout;
    }
    if (connection.phase == Phase::kGreeting) {
        return connection.opened + settings_.connectTimeout;  // the banner is part of the connect
    }
    if (connection.sent.empty()) {
        return std::nullopt;
    }
    const Request& oldest = connection.sent.front();
    // CLIENT never went through Take and has no time asked, so its limit runs from its sending.
    const auto whole = (oldest.done ? oldest.asked : oldest.sent) + settings_.wholeReplyTimeout;
    return connection.reader.ReplyStarted()
               ? whole
               : std::min(whole, oldest.sent + settings_.firstLineTimeout);
}

// Acts on one poll's results: each connection is read, then written, then held to its deadline.
// Queues are served only after that, when connections that closed have given their requests back.
// The fds must be those of the latest Prepare.
void UpstreamClient::Worker::Handle(const std::vector<pollfd>& fds, Clock::time_point now) {
    // fds[0] is the caller's; the rest follow watched_. Connections dropped on the way stay
    // in place as closed ones until the end of the turn, so the pointers hold.
    for (size_t at = 0; at < watched_.size(); ++at) {
        // Connections opened during this loop are not in watched_ and are first polled in the next
        // turn.
        auto [host, connection] = watched_[at];
        const short events = fds[at + 1].revents;
        if (!connection->socket.Valid()) {
            continue;
        }
        if (events & (POLLOUT | POLLERR | POLLHUP) && connection->phase == Phase::kConnecting) {
            // The socket becomes writable whether the connect succeeded or failed; only SO_ERROR
            // tells which.
            int error = 0;
            socklen_t length = sizeof error;
            getsockopt(connection->socket.Get(), SOL_SOCKET, SO_ERROR, &error, &length);
            if (error != 0) {
                Drop(*host, *connection, "connect: " + ErrorText(error), Blame::kHost, now);
                continue;
            }
            connection->phase = Phase::kGreeting;
        }
        if (events & (POLLIN | POLLERR | POLLHUP)) {
            Readable(*host, *connection, now);
        }
        if (connection->socket.Valid() && events & POLLOUT) {
            Writable(*host, *connection, now);
        }
        if (connection->socket.Valid()) {
            // Tested after reading, so that a reply which has already arrived counts even if this
            // turn comes late.
            if (const auto deadline = Deadline(*connection); deadline && now >= *deadline) {
                const char* what = connection->phase == Phase::kConnecting ? "connect timed out"
                                   : connection->phase == Phase::kGreeting ? "no banner in time"
                                   : connection->reader.ReplyStarted() ? "reply not whole in time"
                                                                       : "no reply in time";
                Drop(*host, *connection, what, Blame::kHost, now);
            }
        }
    }
    for (auto& [key, host] : hosts_) {
        // Only now may dropped connections go, as the loop above has finished with the pointers in
        // watched_.
        std::erase_if(host->connections,
                      [](const auto& connection) { return !connection->socket.Valid(); });
        // Before Dispatch, so that no request already overdue is sent.
        ExpireWaiting(*host, now);
        Dispatch(*host, now);
    }
}

// A request still waiting for a connection when its time is up fails, whichever host it has
// come to: a client waits the whole-reply time-out at most, however many hosts are tried.
void UpstreamClient::Worker::ExpireWaiting(Host& host, Clock::time_point now) {
    // The callbacks run after the queue has been put in order, not from inside erase_if.
    std::deque<Request> due;
    std::erase_if(host.waiting, [&](Request& request) {
        if (now < request.asked + settings_.wholeReplyTimeout) {
            return false;
        }
        due.push_back(std::move(request));
        return true;
    });
    for (Request& request : due) {
        request.done({nullptr, HostText(host.address) + ": no reply in time"});
    }
}

// Reads until the socket has no more to give, passing on each reply as soon as it is whole. A
// close or an error ends in Drop.
void UpstreamClient::Worker::Readable(Host& host, Connection& connection, Clock::time_point now) {
    char buffer[16384];
    while (true) {
        const ssize_t count = recv(connection.socket.Get(), buffer, sizeof buffer, 0);
        if (count > 0) {
            connection.reader.Received({buffer, static_cast<size_t>(count)});
            DictReply reply;
            // Whole replies are delivered before a reader failure is looked at, so a bad line
            // costs only the requests after them. ReplyRead may drop the connection, hence the
            // socket test on every round.
            while (connection.socket.Valid() && connection.reader.TakeReply(reply)) {
                ReplyRead(host, connection, std::move(reply), now);
            }
            if (!connection.socket.Valid()) {
                return;
            }
            if (connection.reader.Failed()) {
                Drop(host, connection, connection.reader.Failure(), Blame::kHost, now);
                return;
            }
            continue;
        }
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        }
        if (count < 0 && errno == EINTR) {
            continue;
        }
        const std::string why =
            count == 0 ? "closed the connection" : "receive: " + ErrorText(errno);
        // A connection that served before and closes with nothing of a reply read has only
        // reached the upstream's idle time-out: its requests go out again on another.
        const bool stale = connection.replies > 1 && !connection.reader.ReplyStarted();
        // The banner counts as a reply, so a stale connection has answered at least one command
        // before it closed.
        Drop(host, connection, why, stale || connection.sent.empty() ? Blame::kNone : Blame::kHost,
             now);
        return;
    }
}

// Nothing is sent before the banner has been accepted.
void UpstreamClient::Worker::Writable(Host& host, Connection& connection, Clock::time_point now) {
    if (connection.phase != Phase::kReady) {
        return;
    }
    while (!connection.output.empty()) {
        // The socket may take only part of the output; the rest stays at the front for the next
        // POLLOUT. MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE
        // that could end the process.
        const ssize_t count = send(connection.socket.Get(), connection.output.data(),
                                   connection.output.size(), MSG_NOSIGNAL);
        if (count < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                return;
            }
            Drop(host, connection, "send: " + ErrorText(errno), Blame::kHost, now);
            return;
        }
        connection.output.erase(0, static_cast<size_t>(count));
    }
}

// The first reply on a connection is its banner, which must be 220; each later one belongs to the
// request at the front of the sent queue.
void UpstreamClient::Worker::ReplyRead(Host& host, Connection& connection, DictReply reply,
                                       Clock::time_point now) {
    ++connection.replies;
    if (connection.phase == Phase::kGreeting) {
        if (reply.FinalCode() != 220) {
            const auto& status = reply.statuses.back();
            Drop(host, connection,
                 "refused the connection: " + std::to_string(status.code) + " " + status.text,
                 Blame::kHost, now);
            return;
        }
        // Set before Dispatch runs, which would otherwise pass this connection over as still
        // connecting.
        connection.phase = Phase::kReady;
        Request client;
        client.command = "CLIENT " + settings_.clientText;
        // CLIENT goes first, ahead of whatever waits.
        connection.output.insert(0, client.command + "\r\n");
        client.sent = now;
        // At the front here as in the output: the two orders must agree, or each reply would go to
        // the wrong request.
        connection.sent.push_front(std::move(client));
        Dispatch(host, now);
        return;
    }
    if (connection.sent.empty()) {
        // Kept, it would be taken for the answer to the next request and shift every reply after
        // it.
        Drop(host, connection, "a reply that no request asked for", Blame::kHost, now);
        return;
    }
    Request request = std::move(connection.sent.front());
    connection.sent.pop_front();
    if (request.done) {  // not CLIENT's, which a host that fails every request still answers
        host.failuresInARow = 0;
        // Any final code is handed on as a reply, error codes included; a failure here means that
        // no reply could be had.
        request.done({std::make_shared<const DictReply>(std::move(reply)), {}});
    }
}

// Takes the requests off the connection first and then decides where they go. Without blame they
// return to this host's queue, once. Otherwise they move to their next host, and if the host goes
// into back-off, those waiting for it move too.
void UpstreamClient::Worker::Drop(Host& host, Connection& connection, const std::string& why,
                                  Blame blame, Clock::time_point now) {
    const std::string cause = HostText(host.address) + ": " + why;
    const bool connectFailed = connection.phase != Phase::kReady;
    connection.socket = base::FileDescriptor();
    std::deque<Request> requests = std::move(connection.sent);
    connection.sent.clear();
    if (blame == Blame::kNone) {
        // A single request on its second try makes the whole drop count as the host's failure, so
        // a server that keeps closing cannot have the same request sent to it forever.
        const bool resentBefore =
            std::any_of(requests.begin(), requests.end(),
                        [](const Request& request) { return request.resent; });
        if (!resentBefore) {
            // Backwards, because each is pushed to the front: with A and B in flight and C
            // waiting, B and then A go in, giving A, B, C.
            for (auto request = requests.rbegin(); request != requests.rend(); ++request) {
                if (request->done) {
                    request->resent = true;
                    host.waiting.push_front(std::move(*request));
                }
            }
            return;  // Dispatch at the end of the turn opens another
        }
    }
    host.lastFailure = why;
    // A failed connect or banner backs off at once. A ready connection's failure only adds to the
    // count: with a setting of 3, the third in a row backs off.
    if (connectFailed || ++host.failuresInARow >= settings_.failuresBeforeBackOff) {
        host.skippedUntil = now + settings_.backOff;
        host.failuresInARow = 0;
        // What waits for this host would wait for the same connect: it goes on now.
        for (auto& request : host.waiting) {
            requests.push_back(std::move(request));
        }
        host.waiting.clear();
    }
    // The back-off is already set by now, so a request that names this host again further on skips
    // it.
    for (auto& request : requests) {
        if (request.done) {
            Failed(std::move(request), cause, now);
        }
    }
}

// Keeps the reason for done, in case no further host can be tried.
void UpstreamClient::Worker::Failed(Request request, const std::string& why,
                                    Clock::time_point now) {
    request.lastFailure = why;
    ++request.host;
    Route(std::move(request), now);
}

// Answers what is in flight and what waits, passing over CLIENT, which has no callback. Afterwards
// watched_ still points at connections that are gone, so Handle must not follow without a new
// Prepare.
void UpstreamClient::Worker::FailEverything(const std::string& why) {
    for (auto& [key, host] : hosts_) {
        for (auto& connection : host->connections) {
            for (auto& request : connection->sent) {
                if (request.done) {
                    request.done({nullptr, why});
                }
            }
        }
        for (auto& request : host->waiting) {
            if (request.done) {
                request.done({nullptr, why});
            }
        }
    }
    hosts_.clear();
}

UpstreamClient::UpstreamClient(UpstreamSettings settings)
    : settings_(std::move(settings)), wake_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    // Started in the body, when every member that Run uses has been made.
    thread_ = std::thread([this] { Run(); });
}

// Returns only when the thread has ended, and callbacks for unanswered requests run while it
// waits. It must not be run from such a callback, since a thread cannot join itself.
UpstreamClient::~UpstreamClient() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    const uint64_t one = 1;
    [[maybe_unused]] const auto written = write(wake_.Get(), &one, sizeof one);
    thread_.join();
}

// Returns without waiting for the network; done is called later, on the client's thread, so it
// must not rely on the caller's.
void UpstreamClient::Ask(std::vector<UpstreamHost> hosts, std::string command, UpstreamDone done) {
    {
        const std::lock_guard lock(mutex_);
        if (!stopping_) {
            Request request;
            request.hosts = std::move(hosts);
            request.command = std::move(command);
            request.done = std::move(done);
            incoming_.push_back(std::move(request));
        }
    }
    // Written after the lock is released, so the woken thread does not run into it. Several writes
    // add up in the eventfd to a single wake, and one swap takes all their requests.
    const uint64_t one = 1;
    [[maybe_unused]] const auto written = write(wake_.Get(), &one, sizeof one);
}

// Each turn takes new requests, polls and handles the results. The worker lives on this thread's
// stack, so its state needs no lock.
void UpstreamClient::Run() {
    Worker worker(settings_);
    std::vector<pollfd> fds;
    std::vector<Request> taken;
    while (true) {
        {
            const std::lock_guard lock(mutex_);
            if (stopping_) {
                break;
            }
            // The lock covers only the swap, so callers of Ask never wait for network work. A
            // request queued just after it has its wake pending, and the poll below returns at
            // once.
            taken.swap(incoming_);
        }
        for (auto& request : taken) {
            worker.Take(std::move(request));
        }
        taken.clear();
        fds.clear();
        fds.push_back({wake_.Get(), POLLIN, 0});
        const int wait = worker.Prepare(fds, Clock::now());
        // After an interrupted poll the revents are still the zeros set by Prepare, so Handle only
        // looks at deadlines and queues.
        if (poll(fds.data(), fds.size(), wait) < 0 && errno != EINTR) {
            break;
        }
        if (fds[0].revents & POLLIN) {
            // Reading sets the eventfd's counter back to 0; left alone, it would make every later
            // poll return at once.
            uint64_t count;
            [[maybe_unused]] const auto read = ::read(wake_.Get(), &count, sizeof count);
        }
        worker.Handle(fds, Clock::now());
    }
    worker.FailEverything("websterd is stopping");
    // Requests queued since the last swap are unknown to the worker and get the same answer here.
    const std::lock_guard lock(mutex_);
    for (auto& request : incoming_) {
        request.done({nullptr, "websterd is stopping"});
    }
}

}  // namespace websterd
