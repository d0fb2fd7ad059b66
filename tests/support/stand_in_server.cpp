// The scripted stand-in server: one thread, poll over the listener, the connections and a
// wake-up eventfd.

#include "tests/support/stand_in_server.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <vector>

#include "tests/support/loopback_socket.h"

namespace lexidor::test_support {

void PrintTo(Delivery delivery, std::ostream* out) {
    *out << (delivery == Delivery::kWhole ? "Whole" : "ByteByByte");
}

std::string Reply(std::initializer_list<std::string_view> lines) {
    std::string bytes;
    for (std::string_view line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    bytes += '\x80';
    return bytes;
}

// The socket listens before the constructor returns, so a client can connect at once, even before
// the thread first polls. The thread starts last because Serve uses both descriptors.
StandInServer::StandInServer() {
    listener_.Reset(BindLoopback(port_));
    if (::listen(listener_.Get(), 8) != 0) {
        Die("stand-in listen");
    }
    wakeup_.Reset(::eventfd(0, EFD_CLOEXEC));
    if (!wakeup_.Valid()) {
        Die("stand-in eventfd");
    }
    thread_ = std::thread([this] { Serve(); });
}

StandInServer::~StandInServer() {
    // An eventfd takes writes of exactly eight bytes; a count above zero makes it readable, which
    // wakes the poll in Serve and ends its loop. The join must come before the members that the
    // thread uses are destroyed.
    const uint64_t one = 1;
    if (::write(wakeup_.Get(), &one, sizeof one) != sizeof one) {
        Die("stand-in wake-up");
    }
    thread_.join();
}

void StandInServer::AnswerNextLine(Answer answer) {
    std::lock_guard lock(mutex_);
    answers_.push_back(std::move(answer));
}

std::string StandInServer::Received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

int StandInServer::Accepted() const {
    std::lock_guard lock(mutex_);
    return accepted_;
}

int StandInServer::Closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

// The counts only grow over the server's life, so each wait names a total and not an increase. The
// condition is tested before sleeping, so one that already holds returns true at once.
bool StandInServer::WaitForReceived(size_t byteCount, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return received_.size() >= byteCount; });
}

bool StandInServer::WaitForAccepted(int count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return accepted_ >= count; });
}

bool StandInServer::WaitForClosed(int count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return closed_ >= count; });
}

void StandInServer::Serve() {
    std::map<int, std::string> clients;  // each connection with its unfinished line
    for (;;) {
        // The wake-up and the listener hold places 0 and 1, and the connections follow from place
        // 2; the checks below rely on this order. The list is built anew each round, since
        // connections come and go.
        std::vector<::pollfd> entries{{wakeup_.Get(), POLLIN, 0}, {listener_.Get(), POLLIN, 0}};
        for (const auto& [client, line] : clients) {
            entries.push_back({client, POLLIN, 0});
        }
        if (::poll(entries.data(), entries.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            Die("stand-in poll");
        }
        if (entries[0].revents != 0) {
            break;
        }
        if (entries[1].revents != 0) {
            const int client = ::accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                const int on = 1;
                ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                // Adds the connection with an empty line. It is not in entries yet, so it is first
                // read in the next round.
                clients[client];
                std::lock_guard lock(mutex_);
                ++accepted_;
                changed_.notify_all();
            }
        }
        for (size_t i = 2; i < entries.size(); ++i) {
            if (entries[i].revents == 0) {
                continue;
            }
            const int client = entries[i].fd;
            bool ended = false;
            // HandleReadable closes the descriptor itself when it sets ended; the entry must then
            // leave the map, or the next poll would watch a closed number that a new connection
            // may reuse.
            HandleReadable(client, clients[client], ended);
            if (ended) {
                clients.erase(client);
                std::lock_guard lock(mutex_);
                ++closed_;
                changed_.notify_all();
            }
        }
    }
    // Connections still open at shutdown are closed here without being added to closed_.
    for (const auto& [client, line] : clients) {
        ::close(client);
    }
}

void StandInServer::HandleReadable(int client, std::string& lineSoFar, bool& ended) {
    char bytes[4096];
    const ssize_t count = ::recv(client, bytes, sizeof bytes, 0);
    // Zero means that the client closed its side; an error such as a reset ends the connection in
    // the same way.
    if (count <= 0) {
        if (count < 0 && errno == EINTR) {
            return;
        }
        ::close(client);
        ended = true;
        return;
    }
    {
        std::lock_guard lock(mutex_);
        received_.append(bytes, static_cast<size_t>(count));
        changed_.notify_all();
    }
    // One receive may hold several lines or part of one. "a\r\nb\r\nc" uses up two answers, and
    // the "c" waits in lineSoFar for its LF. Once an answer ends the connection, the remaining
    // bytes get no answer, though they are already in received_.
    for (ssize_t i = 0; i < count && !ended; ++i) {
        lineSoFar += bytes[i];
        if (bytes[i] != '\n') {
            continue;
        }
        lineSoFar.clear();
        Answer answer;
        {
            std::lock_guard lock(mutex_);
            // A line that finds no answer queued stays unanswered for good: an answer added later
            // goes to the next line. A test must therefore queue its answer before sending the
            // request.
            if (answers_.empty()) {
                continue;
            }
            answer = std::move(answers_.front());
            answers_.pop_front();
        }
        // The lock is released by now, so a slow byte-by-byte delivery does not hold up a test
        // that queues answers or reads the counts.
        Deliver(client, answer);
        if (answer.afterwards == Afterwards::kStayOpen) {
            continue;
        }
        if (answer.afterwards == Afterwards::kReset) {
            // Lingering switched on with a time of zero makes close drop unsent data and send a
            // reset in place of the normal end.
            const ::linger abort{1, 0};
            ::setsockopt(client, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        }
        ::close(client);
        ended = true;
    }
}

void StandInServer::Deliver(int client, const Answer& answer) {
    if (answer.delivery == Delivery::kWhole) {
        SendAll(client, answer.bytes.data(), answer.bytes.size());
        return;
    }
    for (char byte : answer.bytes) {
        SendAll(client, &byte, 1);
        // A moment between the bytes, so that the client mostly finds one byte per receive.
        ::usleep(200);
    }
}

RefusingPort::RefusingPort() {
    socket_.Reset(BindLoopback(port_));
}

}  // namespace lexidor::test_support
