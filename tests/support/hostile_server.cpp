// The misbehaving servers: each one thread that polls with a short time-out, so that it sees
// its own end soon, over plain blocking-free sockets.

#include "tests/support/hostile_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "tests/support/loopback_socket.h"

namespace lexidor::test_support {
namespace {

constexpr int kTurnMs = 20;  // how long a server waits before it looks at its own end again

// Waits at most one turn for events on s; true when one came.
bool WaitFor(int s, short events) {
    ::pollfd entry{s, events, 0};
    return ::poll(&entry, 1, kTurnMs) > 0;
}

void MakeNonBlocking(int s) {
    ::fcntl(s, F_SETFL, ::fcntl(s, F_GETFL) | O_NONBLOCK);
}

int Listen(int s, int backlog, const char* who) {
    if (::listen(s, backlog) != 0) {
        Die(who);
    }
    MakeNonBlocking(s);
    return s;
}

// One line of the endless definition text, numbered so that a reader could tell lines apart.
std::string StreamLine(size_t number) {
    std::string line = "streamed line " + std::to_string(number);
    line.resize(70, '.');
    return line + "\r\n";
}

}  // namespace

StreamingServer::StreamingServer(size_t bytesPerSecond) : bytesPerSecond_(bytesPerSecond) {
    listener_.Reset(Listen(BindLoopback(port_), 4, "streaming listen"));
    thread_ = std::thread([this] { Serve(); });
}

StreamingServer::~StreamingServer() {
    stopping_ = true;
    thread_.join();
}

bool StreamingServer::WaitForClientGone(std::chrono::milliseconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (clientsGone_ == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return clientsGone_ > 0;
}

void StreamingServer::Serve() {
    while (!stopping_) {
        if (!WaitFor(listener_.Get(), POLLIN)) {
            continue;
        }
        const int client =
            ::accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client >= 0) {
            Stream(client);
            ::close(client);
        }
    }
}

void StreamingServer::Stream(int client) {
    // The stream starts once a request line has come.
    for (bool lineCame = false; !lineCame;) {
        if (stopping_) {
            return;
        }
        if (!WaitFor(client, POLLIN)) {
            continue;
        }
        char bytes[512];
        const ssize_t count = ::recv(client, bytes, sizeof bytes, 0);
        if (count == 0 || (count < 0 && errno != EAGAIN && errno != EINTR)) {
            return;
        }
        lineCame = count > 0 && std::find(bytes, bytes + count, '\n') != bytes + count;
    }

    std::string pending = "DEFINITION 0\r\n";
    size_t lineNumber = 0;
    auto nextSlice = std::chrono::steady_clock::now();
    while (!stopping_) {
        // Paced: one slice of a twentieth of a second's bytes at a time.
        if (bytesPerSecond_ != 0 && pending.empty()) {
            std::this_thread::sleep_until(nextSlice);
            nextSlice += std::chrono::milliseconds(50);
        }
        const size_t slice = bytesPerSecond_ != 0 ? bytesPerSecond_ / 20 : 64 * 1024;
        while (pending.size() < slice) {
            pending += StreamLine(++lineNumber);
        }
        if (!WaitFor(client, POLLOUT)) {
            continue;
        }
        const ssize_t sent =
            ::send(client, pending.data(), std::min(pending.size(), slice), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EAGAIN || errno == EINTR) {
                continue;
            }
            ++clientsGone_;
            return;
        }
        bytesSent_ += static_cast<size_t>(sent);
        pending.erase(0, static_cast<size_t>(sent));
        if (bytesPerSecond_ != 0 && pending.size() < slice) {
            pending.clear();  // the rest of the slice's bytes go with the next slice
        }
    }
}

SlowReader::SlowReader(int receiveBuffer) : receiveBuffer_(receiveBuffer) {
    const int s = BindLoopback(port_);
    // Set before listening, so that every accepted socket has it from its first byte.
    ::setsockopt(s, SOL_SOCKET, SO_RCVBUF, &receiveBuffer_, sizeof receiveBuffer_);
    listener_.Reset(Listen(s, 4, "slow reader listen"));
    thread_ = std::thread([this] { Serve(); });
}

SlowReader::~SlowReader() {
    stopping_ = true;
    thread_.join();
}

void SlowReader::StartReading() {
    reading_ = true;
}

std::string SlowReader::Received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

bool SlowReader::WaitForReceived(const std::string& text, std::chrono::milliseconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (Received().find(text) != std::string::npos) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void SlowReader::Serve() {
    std::vector<int> clients;
    while (!stopping_) {
        std::vector<::pollfd> entries{{listener_.Get(), POLLIN, 0}};
        if (reading_) {
            for (const int client : clients) {
                entries.push_back({client, POLLIN, 0});
            }
        }
        if (::poll(entries.data(), entries.size(), kTurnMs) <= 0) {
            continue;
        }
        if (entries[0].revents != 0) {
            const int client = ::accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                clients.push_back(client);
            }
        }
        for (size_t i = 1; i < entries.size(); ++i) {
            if (entries[i].revents == 0) {
                continue;
            }
            char bytes[4096];
            const ssize_t count = ::recv(entries[i].fd, bytes, sizeof bytes, 0);
            std::lock_guard lock(mutex_);
            if (count > 0) {
                received_.append(bytes, static_cast<size_t>(count));
            } else if (count == 0 || errno != EINTR) {
                received_ += "<closed>";
                ::close(entries[i].fd);
                std::erase(clients, entries[i].fd);
            }
        }
    }
    for (const int client : clients) {
        ::close(client);
    }
}

FullAcceptQueue::FullAcceptQueue() {
    // A backlog of 0 holds one connection; the kernel drops the handshakes behind it.
    listener_.Reset(Listen(BindLoopback(port_), 0, "full queue listen"));
    ::sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port_);
    for (;;) {
        const base::FileDescriptor& filler =
            fillers_.emplace_back(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (!filler.Valid()) {
            Die("full queue socket");
        }
        if (::connect(filler.Get(), reinterpret_cast<::sockaddr*>(&address), sizeof address) == 0) {
            continue;
        }
        if (errno != EINPROGRESS) {
            Die("full queue connect");
        }
        if (!WaitFor(filler.Get(), POLLOUT)) {
            return;  // this one hangs: the queue is full
        }
    }
}

}  // namespace lexidor::test_support
