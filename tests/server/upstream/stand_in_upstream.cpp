// The scripted DICT server: a thread that accepts, and a thread for each connection, on
// blocking sockets; Stop shuts the sockets down to end them.

#include "tests/server/upstream/stand_in_upstream.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <deque>

#include "tests/support/loopback_socket.h"

namespace websterd::test_support {

using lexidor::test_support::Die;
using lexidor::test_support::SendAll;

// Port() is valid as soon as the constructor returns, and clients may connect at once: the socket
// already listens, even if the accepting thread has not yet run.
StandInUpstream::StandInUpstream(Script script, std::string banner)
    : script_(std::move(script)), banner_(std::move(banner)) {
    Listen();
}

StandInUpstream::~StandInUpstream() {
    Stop();
}

// port_ is 0 the first time, which lets the system choose; the port it chose is then stored, so a
// Listen after Stop binds the same one. Counts, received lines and released_ carry over such a
// restart.
void StandInUpstream::Listen() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    // Lets the restart bind its old port while earlier connections on it are still in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port_);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 64) != 0) {
        Die("stand-in upstream listen");
    }
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    listener_.Reset(fd);
    {
        // Cleared before the acceptor starts, which would otherwise close its first client and
        // return.
        const std::lock_guard lock(mutex_);
        stopping_ = false;
    }
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

// The order matters. With stopping_ set under the lock, a new client is either in clients_ and
// shut down here, or closed by AcceptLoop. The acceptor is joined before servers_ is walked, as it
// alone adds to that list. The joins are made without the lock, which the serving threads need in
// order to finish. A second call finds nothing left to do.
void StandInUpstream::Stop() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        for (const int client : clients_) {
            // Shut down, not closed: this wakes the recv in Serve, which owns the descriptor and
            // closes it.
            shutdown(client, SHUT_RDWR);
        }
    }
    changed_.notify_all();
    if (listener_.Valid()) {
        shutdown(listener_.Get(), SHUT_RDWR);
    }
    if (acceptor_.joinable()) {
        acceptor_.join();
    }
    for (auto& server : servers_) {
        server.join();
    }
    servers_.clear();
    listener_ = base::FileDescriptor();
}

void StandInUpstream::AcceptLoop() {
    while (true) {
        const int client = accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC);
        const std::lock_guard lock(mutex_);
        if (client < 0 || stopping_) {
            if (client >= 0) {
                close(client);
            }
            return;
        }
        ++accepted_;
        clients_.push_back(client);
        servers_.emplace_back([this, client] { Serve(client); });
        changed_.notify_all();
    }
}

void StandInUpstream::Serve(int client) {
    // Lines are counted as they come, and answered in order on a thread of their own, so that
    // a reply held back does not keep the lines behind it from being counted.
    SendAll(client, banner_.data(), banner_.size());
    // unanswered and ended are shared with the answering thread under mutex_. reset is written by
    // that thread and read only after the join.
    std::deque<std::string> unanswered;
    bool ended = false;
    bool reset = false;
    std::thread answerer([&] {
        while (true) {
            std::string line;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return !unanswered.empty() || ended || stopping_; });
                // Looked at before ending, so lines already queued are answered even after the
                // client has stopped sending.
                if (unanswered.empty()) {
                    return;
                }
                line = std::move(unanswered.front());
                unanswered.pop_front();
            }
            // Called without the lock, because it may wait for Release or block in a send.
            const Ending ending = Answer(client, line);
            if (ending != Ending::kNone) {
                // For a reset only the reading side is shut, which sends the peer no orderly end
                // ahead of the reset.
                reset = ending == Ending::kReset;
                // Wakes the reading below, which closes: with a reset when asked for.
                shutdown(client, reset ? SHUT_RD : SHUT_RDWR);
                return;
            }
        }
    });
    std::string pending;
    char buffer[4096];
    while (true) {
        const ssize_t count = recv(client, buffer, sizeof buffer, 0);
        if (count <= 0) {
            break;
        }
        pending.append(buffer, static_cast<size_t>(count));
        size_t end;
        // One recv may bring several lines or part of one; an unfinished tail stays in pending for
        // the next.
        while ((end = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            const std::lock_guard lock(mutex_);
            lines_.push_back(line);
            unanswered.push_back(std::move(line));
        }
        changed_.notify_all();
    }
    {
        const std::lock_guard lock(mutex_);
        ended = true;
    }
    changed_.notify_all();
    answerer.join();
    if (reset) {
        // Lingering switched on with a time of zero makes close send a reset.
        const linger immediately{1, 0};
        setsockopt(client, SOL_SOCKET, SO_LINGER, &immediately, sizeof immediately);
    }
    const std::lock_guard lock(mutex_);
    // Removed and closed under one lock, so Stop cannot shut down a descriptor number that has
    // since been reused.
    std::erase(clients_, client);
    close(client);
}

StandInUpstream::Ending StandInUpstream::Answer(int client, const std::string& line) {
    // Runs on the connection's answering thread with no lock held, so a script that keeps state
    // and serves several connections must guard it itself.
    const UpstreamAnswer answer = script_(line);
    using Then = UpstreamAnswer::Then;
    if (answer.then == Then::kSilent) {
        return Ending::kNone;
    }
    if (answer.then == Then::kHeld) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return released_ || stopping_; });
    }
    SendAll(client, answer.bytes.data(), answer.bytes.size());
    if (answer.then == Then::kEndless) {
        const std::string filler = "endless text line\r\n";
        // Ends when send fails, either because the peer has gone or because Stop shut the socket
        // down.
        while (send(client, filler.data(), filler.size(), MSG_NOSIGNAL) > 0) {
        }
        return Ending::kClose;
    }
    return answer.then == Then::kReset   ? Ending::kReset
           : answer.then == Then::kClose ? Ending::kClose
                                         : Ending::kNone;
}

int StandInUpstream::Count(std::string_view prefix) const {
    const std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const auto& line) {
        return std::string_view(line).starts_with(prefix);
    }));
}

// True once at least count lines match, false after 30 seconds.
bool StandInUpstream::WaitForCount(std::string_view prefix, int count) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(30), [&] {
        // Counted here and not through Count, which would lock mutex_ a second time on this
        // thread.
        return std::count_if(lines_.begin(), lines_.end(), [&](const auto& line) {
                   return std::string_view(line).starts_with(prefix);
               }) >= count;
    });
}

int StandInUpstream::Accepted() const {
    const std::lock_guard lock(mutex_);
    return accepted_;
}

void StandInUpstream::Release() {
    {
        const std::lock_guard lock(mutex_);
        released_ = true;
    }
    changed_.notify_all();
}

}  // namespace websterd::test_support
