// The floor for websterd's load figures: a server that answers every request line at once
// with one fixed webster reply of a given size and looks nothing up. By default it has
// websterd's shape (one epoll loop per core over one shared listening socket, each connection
// handed to the loop that serves the fewest, TCP_NODELAY, one send per batch) and none of its
// work or its limits, so what it reaches is what this machine's loopback allows a server of
// that shape. With --threads it takes the other common shape instead: a thread for each
// connection, blocked in its receive, which answers a lone connection with the fewest system
// calls and wake-ups there are.
//
//   floor_server --port N --reply-bytes N [--threads]
//
// Prints "listening on 127.0.0.1:PORT" once it accepts connections; runs until killed.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// "DEFINITION 0", then text lines of 70 bytes and a last one of what is left, then the
// end-of-response mark: replySize bytes in all (at least 17).
std::string FixedReply(size_t replySize) {
    std::string reply = "DEFINITION 0\r\n";
    const size_t body = std::max<size_t>(replySize, reply.size() + 3) - 1;
    while (body - reply.size() > 74) {
        reply.append(70, 'x');
        reply += "\r\n";
    }
    reply.append(body - reply.size() - 2, 'x');
    reply += "\r\n\x80";
    return reply;
}

// One event loop, as far as the others see it: how many connections it serves, and those
// that others accepted for it, which its eventfd tells it of.
struct Loop {
    int mail = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    std::atomic<unsigned> connections{0};
    std::mutex mutex;
    std::vector<int> handedOver;
};

// Answers every request line at once, one reply per LF, each batch with one send; false once
// the connection has closed. A client that does not read its replies is not allowed for: the
// floor's clients are load drivers.
bool Answer(int socket, const std::string& reply, std::string& out, int receiveFlags) {
    char bytes[16384];
    const ssize_t got = ::recv(socket, bytes, sizeof bytes, receiveFlags);
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
        ::close(socket);  // also takes it out of the epoll set
        return false;
    }
    out.clear();
    for (ssize_t i = 0; i < got; ++i) {
        if (bytes[i] == '\n') {
            out += reply;
        }
    }
    for (size_t sent = 0; sent < out.size();) {
        const ssize_t now = ::send(socket, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
        if (now < 0) {
            break;
        }
        sent += static_cast<size_t>(now);
    }
    return true;
}

void Watch(int epoll, int socket, uint32_t events = EPOLLIN) {
    epoll_event event{};
    event.events = events;
    event.data.fd = socket;
    ::epoll_ctl(epoll, EPOLL_CTL_ADD, socket, &event);
}

// A new connection goes to the loop that serves the fewest, this one among equals.
void Place(int socket, Loop& self, const std::vector<std::unique_ptr<Loop>>& loops, int epoll) {
    Loop* owner = &self;
    for (const std::unique_ptr<Loop>& loop : loops) {
        if (loop->connections.load(std::memory_order_relaxed) <
            owner->connections.load(std::memory_order_relaxed)) {
            owner = loop.get();
        }
    }
    owner->connections.fetch_add(1, std::memory_order_relaxed);
    if (owner == &self) {
        Watch(epoll, socket);
        return;
    }
    {
        const std::lock_guard lock(owner->mutex);
        owner->handedOver.push_back(socket);
    }
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(owner->mail, &one, sizeof one);
}

// One event loop: the shared listening socket, which wakes one waiting loop a connection, and
// the connections it serves, all blocking but only read when epoll says they are readable.
void RunLoop(int listener, Loop& self, const std::vector<std::unique_ptr<Loop>>& loops,
             const std::string& reply) {
    const int epoll = ::epoll_create1(EPOLL_CLOEXEC);
    Watch(epoll, listener, EPOLLIN | EPOLLEXCLUSIVE);
    Watch(epoll, self.mail);
    epoll_event ready[256];
    std::string out;
    for (;;) {
        const int count = ::epoll_wait(epoll, ready, 256, -1);
        for (int i = 0; i < count; ++i) {
            const int socket = ready[i].data.fd;
            if (socket == self.mail) {
                uint64_t mail = 0;
                [[maybe_unused]] const ssize_t read = ::read(self.mail, &mail, sizeof mail);
                std::vector<int> handedOver;
                {
                    const std::lock_guard lock(self.mutex);
                    handedOver.swap(self.handedOver);
                }
                for (const int connection : handedOver) {
                    Watch(epoll, connection);
                }
            } else if (socket != listener) {
                if (!Answer(socket, reply, out, MSG_DONTWAIT)) {
                    self.connections.fetch_sub(1, std::memory_order_relaxed);
                }
            } else if (const int accepted = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
                       accepted >= 0) {
                const int on = 1;
                ::setsockopt(accepted, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                Place(accepted, self, loops, epoll);
            }
        }
    }
}

// A thread for each connection, blocked in its receive until a request comes.
void RunThreadPerConnection(int listener, const std::string& reply) {
    for (;;) {
        pollfd waiting{listener, POLLIN, 0};
        ::poll(&waiting, 1, -1);
        const int accepted = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (accepted < 0) {
            continue;
        }
        const int on = 1;
        ::setsockopt(accepted, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        std::thread([accepted, &reply] {
            std::string out;
            while (Answer(accepted, reply, out, 0)) {
            }
        }).detach();
    }
}

int Listen(uint16_t& port) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener, 1024) != 0) {
        std::perror("floor_server: cannot listen");
        std::exit(1);
    }
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return listener;
}

}  // namespace

int main(int argc, char** argv) {
    uint16_t port = 0;
    size_t replyBytes = 0;
    bool threadPerConnection = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--threads") == 0) {
            threadPerConnection = true;
        } else if (i + 1 < argc && std::strcmp(argv[i], "--port") == 0) {
            port = static_cast<uint16_t>(std::atoi(argv[++i]));
        } else if (i + 1 < argc && std::strcmp(argv[i], "--reply-bytes") == 0) {
            replyBytes = static_cast<size_t>(std::atol(argv[++i]));
        }
    }
    if (replyBytes == 0) {
        std::fprintf(stderr, "usage: floor_server --port N --reply-bytes N [--threads]\n");
        return 2;
    }
    ::signal(SIGPIPE, SIG_IGN);
    const std::string reply = FixedReply(replyBytes);
    const int listener = Listen(port);
    std::printf("listening on 127.0.0.1:%u\n", static_cast<unsigned>(port));
    std::fflush(stdout);
    if (threadPerConnection) {
        RunThreadPerConnection(listener, reply);
    }
    // One loop per core, as websterd has, all on the one listening socket.
    std::vector<std::unique_ptr<Loop>> loops(std::max(1u, std::thread::hardware_concurrency()));
    for (std::unique_ptr<Loop>& loop : loops) {
        loop = std::make_unique<Loop>();
    }
    std::vector<std::thread> threads;
    for (const std::unique_ptr<Loop>& loop : loops) {
        threads.emplace_back(RunLoop, listener, std::ref(*loop), std::cref(loops),
                             std::cref(reply));
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
}
