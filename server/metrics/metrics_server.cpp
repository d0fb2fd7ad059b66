// MetricsServer: one poll over the listener, the stop event and the clients; each client's
// request gathered, answered once, and closed.

#include "server/metrics/metrics_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

namespace websterd {
namespace {

using Clock = std::chrono::steady_clock;

// Content-Length is measured from the body passed in, so the two agree, and the Connection header
// announces that no second request will be read. extraHeader lands just before the blank line, so
// unless it is empty it must bring its own line ending, as "Allow: GET\r\n" does.
std::string Reply(std::string_view status, std::string_view contentType, std::string_view body,
                  std::string_view extraHeader = {}) {
    std::string reply = "HTTP/1.1 ";
    reply += status;
    reply += "\r\nContent-Type: ";
    reply += contentType;
    reply += "\r\nContent-Length: ";
    reply += std::to_string(body.size());
    reply += "\r\nConnection: close\r\n";
    reply += extraHeader;
    reply += "\r\n";
    reply += body;
    return reply;
}

// The status doubles as the body: "404 Not Found" is sent with a line feed after it, 14 bytes in
// all.
std::string ErrorReply(std::string_view status, std::string_view extraHeader = {}) {
    return Reply(status, "text/plain; charset=utf-8", std::string(status) + "\n", extraHeader);
}

// Where the head of a request ends (past its blank line), or npos while it is incomplete.
size_t HeadEnd(std::string_view bytes) {
    const size_t crlf = bytes.find("\r\n\r\n");
    const size_t lf = bytes.find("\n\n");
    if (crlf == std::string_view::npos && lf == std::string_view::npos) {
        return std::string_view::npos;
    }
    // npos is the largest size_t, so a blank line that was not found loses the comparison. For
    // "GET / HTTP/1.0\n\n" lf is 14 and the head ends at 16.
    return crlf < lf ? crlf + 4 : lf + 2;
}

// One connection and how far it has come. An empty reply means the request is still being read;
// afterwards sent counts the bytes of reply already handed to the kernel. A reset socket marks the
// client as finished, and Run drops it on its next pass. The deadline is set at accept and is not
// extended by progress.
struct Client {
    base::FileDescriptor socket;
    Clock::time_point deadline;
    std::string received;
    std::string reply;  // once known
    size_t sent = 0;
};

// Tries the text as IPv4 and then as IPv6, without any name lookup, and fills the same storage
// either way. On success bound holds the address with its real port.
bool Bind(const std::string& address, uint16_t port, base::FileDescriptor& listener,
          std::string& bound, std::string& error) {
    sockaddr_storage storage{};
    socklen_t length = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    if (::inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        length = sizeof *v4;
    } else if (::inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        length = sizeof *v6;
    } else {
        error = "the metrics address " + address + " is not a numeric IPv4 or IPv6 address";
        return false;
    }
    const std::string named = storage.ss_family == AF_INET6 ? "[" + address + "]:" : address + ":";
    listener.Reset(::socket(storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    const int on = 1;
    if (!listener.Valid() ||
        ::setsockopt(listener.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::bind(listener.Get(), reinterpret_cast<sockaddr*>(&storage), length) != 0 ||
        ::listen(listener.Get(), 64) != 0 ||
        ::getsockname(listener.Get(), reinterpret_cast<sockaddr*>(&storage), &length) != 0) {
        error =
            "cannot serve metrics on " + named + std::to_string(port) + ": " + std::strerror(errno);
        return false;
    }
    // getsockname has overwritten storage, so v4 and v6 now show the port in use, which differs
    // from the one asked for when that was 0.
    const uint16_t real =
        storage.ss_family == AF_INET6 ? ntohs(v6->sin6_port) : ntohs(v4->sin_port);
    bound = named + std::to_string(real);
    return true;
}

// Reads what the client sent; once its head is whole or too long, or the client has closed,
// the reply is known.
void ReceiveRequest(Client& client, const MetricsServer::Render& render) {
    char bytes[4096];
    const ssize_t received = ::recv(client.socket.Get(), bytes, sizeof bytes, 0);
    if (received < 0) {
        // These errors mean only that nothing could be read now; the client stays and is polled
        // again. Any other error ends the connection.
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            client.socket.Reset();
        }
        return;
    }
    if (received == 0) {
        client.socket.Reset();  // gone before asking anything whole
        return;
    }
    client.received.append(bytes, static_cast<size_t>(received));
    const size_t end = HeadEnd(client.received);
    // A head that ends within the limit is answered even if more bytes follow it, and those are
    // cut off. One that ends beyond the limit falls through to the 431, since the bytes received
    // are then over the limit too.
    if (end != std::string::npos && end <= MetricsServer::kMaxRequestBytes) {
        client.reply = MetricsReply(std::string_view(client.received).substr(0, end), render);
    } else if (client.received.size() > MetricsServer::kMaxRequestBytes) {
        client.reply = ErrorReply("431 Request Header Fields Too Large");
    }
}

void SendReply(Client& client) {
    // send may take just part of the reply, so each call resumes at sent. MSG_NOSIGNAL turns a
    // write to a closed connection into an error instead of a SIGPIPE, which would by default end
    // the whole process.
    const ssize_t sent = ::send(client.socket.Get(), client.reply.data() + client.sent,
                                client.reply.size() - client.sent, MSG_NOSIGNAL);
    if (sent < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            client.socket.Reset();
        }
        return;
    }
    client.sent += static_cast<size_t>(sent);
    if (client.sent == client.reply.size()) {
        client.socket.Reset();
    }
}

}  // namespace

// Judges the request line alone; header lines are ignored. The checks run in the order form,
// version, method, path, so "POST /other HTTP/1.1" gets 405 rather than 404. render is called only
// once all of them have passed.
std::string MetricsReply(std::string_view requestHead, const MetricsServer::Render& render) {
    const std::string_view line = requestHead.substr(0, requestHead.find_first_of("\r\n"));
    const size_t firstSpace = line.find(' ');
    const size_t secondSpace =
        firstSpace == std::string_view::npos ? firstSpace : line.find(' ', firstSpace + 1);
    // The line must hold exactly two spaces. "GET /metrics" has one, so secondSpace is npos and
    // the answer is 400.
    if (secondSpace == std::string_view::npos ||
        line.find(' ', secondSpace + 1) != std::string_view::npos) {
        return ErrorReply("400 Bad Request");
    }
    const std::string_view method = line.substr(0, firstSpace);
    const std::string_view target = line.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    const std::string_view version = line.substr(secondSpace + 1);
    if (version != "HTTP/1.0" && version != "HTTP/1.1") {
        return ErrorReply("400 Bad Request");
    }
    if (method != "GET") {
        return ErrorReply("405 Method Not Allowed", "Allow: GET\r\n");
    }
    // A query, as a scraper may add, asks for the same page.
    if (target.substr(0, target.find('?')) != "/metrics") {
        return ErrorReply("404 Not Found");
    }
    return Reply("200 OK", "text/plain; version=0.0.4; charset=utf-8", render());
}

std::unique_ptr<MetricsServer> MetricsServer::Start(const std::string& address, uint16_t port,
                                                    Render render, std::string& error) {
    base::FileDescriptor listener;
    std::string bound;
    if (!Bind(address, port, listener, bound, error)) {
        return nullptr;
    }
    base::FileDescriptor stop(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!stop.Valid()) {
        error = std::string("cannot serve metrics: ") + std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<MetricsServer>(
        new MetricsServer(std::move(listener), std::move(stop), std::move(render), bound));
}

// The thread starts inside the initializer list and uses the other members at once, so thread_
// must stay the last member declared: members are initialized in declaration order.
MetricsServer::MetricsServer(base::FileDescriptor listener, base::FileDescriptor stop,
                             Render render, std::string address)
    : listener_(std::move(listener)),
      stop_(std::move(stop)),
      render_(std::move(render)),
      address_(std::move(address)),
      thread_([this] { Run(); }) {}

MetricsServer::~MetricsServer() {
    // The write makes stop_ readable, which wakes poll even when it waits without a timeout. It
    // must come before join, which would otherwise wait for a thread that was never told to end.
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(stop_.Get(), &one, sizeof one);
    thread_.join();
}

// The thread's whole life. Each pass drops finished and expired clients, polls the rest with the
// stop event and the listener, moves each ready client on by a step, and accepts new ones last.
// clients belongs to this thread alone and needs no lock.
void MetricsServer::Run() {
    std::vector<Client> clients;
    std::vector<pollfd> watched;
    for (;;) {
        const Clock::time_point now = Clock::now();
        std::erase_if(clients, [&](const Client& client) {
            return !client.socket.Valid() || client.deadline <= now;
        });
        // The two fixed entries come first, so clients[i] is always watched[i + 2]. That is why
        // clients must not change between here and the loop that reads revents, and why accepting
        // waits until after it.
        watched = {{stop_.Get(), POLLIN, 0}, {listener_.Get(), POLLIN, 0}};
        Clock::time_point earliest = Clock::time_point::max();
        for (const Client& client : clients) {
            const short events = client.reply.empty() ? POLLIN : POLLOUT;
            watched.push_back({client.socket.Get(), events, 0});
            earliest = std::min(earliest, client.deadline);
        }
        int timeout = -1;
        if (!clients.empty()) {
            // Rounding up matters: with 0.4 ms left, truncation would give a timeout of 0 and the
            // loop would spin until the deadline. With no clients the timeout stays at -1 and poll
            // waits indefinitely.
            timeout = static_cast<int>(std::max<std::chrono::milliseconds::rep>(
                0, std::chrono::ceil<std::chrono::milliseconds>(earliest - now).count()));
        }
        if (::poll(watched.data(), watched.size(), timeout) < 0) {
            continue;  // EINTR; the deadlines still end every client
        }
        if ((watched[0].revents & POLLIN) != 0) {
            return;
        }
        for (size_t i = 0; i < clients.size(); ++i) {
            const short events = watched[i + 2].revents;
            // poll reports hang-ups and errors without being asked for them, so any event leads on
            // to recv or send, whose result then shows what happened.
            if (events == 0) {
                continue;
            }
            Client& client = clients[i];
            if (client.reply.empty()) {
                ReceiveRequest(client, render_);
            }
            // A reply that has just become known is tried at once, without a round of poll for
            // POLLOUT. If the socket cannot take all of it, later passes send the rest.
            if (client.socket.Valid() && !client.reply.empty()) {
                SendReply(client);
            }
        }
        if ((watched[1].revents & POLLIN) != 0) {
            // Takes every waiting connection, until accept4 yields no descriptor. New clients go
            // to the back and removals keep the order, so the front is the one that connected
            // first.
            for (;;) {
                base::FileDescriptor socket(
                    ::accept4(listener_.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
                if (!socket.Valid()) {
                    break;
                }
                // At the cap the oldest goes, so that clients that ask nothing cannot keep the
                // scraper out.
                if (clients.size() == kMaxClients) {
                    clients.erase(clients.begin());
                }
                clients.push_back({std::move(socket), Clock::now() + kRequestTime, {}, {}, 0});
            }
        }
    }
}

}  // namespace websterd
