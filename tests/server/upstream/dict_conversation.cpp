/*
 * Talks to a DICT server over a blocking loopback socket and cuts the byte stream into whole
 * replies. The constructor connects and reads the banner as the first reply; after that each Ask
 * sends one line and reads one reply, so questions and replies stay paired. Bytes that arrive
 * beyond a reply wait in unread_ for the next read.
 */
#include "tests/server/upstream/dict_conversation.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <thread>

#include "server/upstream/dict_reply_reader.h"

namespace websterd::test_support {
namespace {

using Clock = std::chrono::steady_clock;
// Bounds one whole reply, not each read, since ReadReply fixes its deadline once.
constexpr std::chrono::seconds kWaitLimit{20};

int Connect(uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

DictConversation::DictConversation(uint16_t port) : socket_(Connect(port)) {
    if (socket_.Valid()) {
        banner_ = ReadReply();
    }
}

std::string DictConversation::Ask(std::string_view line) {
    const std::string bytes = std::string(line) + "\r\n";
    // MSG_NOSIGNAL turns a send to a closed connection into an error instead of a SIGPIPE that
    // would end the test program. A partial send also counts as failure.
    if (!socket_.Valid() || send(socket_.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL) !=
                                static_cast<ssize_t>(bytes.size())) {
        return {};
    }
    return ReadReply();
}

std::string DictConversation::ReadReply() {
    // Fed one byte at a time, the reader says where the reply ends.
    DictReplyReader reader(
        {.maxBytes = 64u << 20, .maxLines = 1u << 20, .maxLineLength = 1u << 20});
    std::string reply;
    const auto deadline = Clock::now() + kWaitLimit;
    while (true) {
        // Bytes left from the last read are used up before the socket is polled, as a whole reply
        // may already be here.
        while (!unread_.empty()) {
            reply += unread_.front();
            reader.Received(unread_.substr(0, 1));
            unread_.erase(0, 1);
            DictReply whole;
            if (reader.TakeReply(whole) || reader.Failed()) {
                return reply;
            }
        }
        pollfd readable{socket_.Get(), POLLIN, 0};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // The check on left comes first because poll takes a negative timeout as no limit.
        if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
            return reply;
        }
        char buffer[65536];
        const ssize_t count = recv(socket_.Get(), buffer, sizeof buffer, 0);
        if (count <= 0) {
            return reply;
        }
        unread_.append(buffer, static_cast<size_t>(count));
    }
}

bool WaitForDictServer(uint16_t port) {
    const auto deadline = Clock::now() + kWaitLimit;
    while (Clock::now() < deadline) {
        DictConversation conversation(port);
        if (conversation.Banner().starts_with("220")) {
            return true;
        }
        // Refused: the server is not listening yet. Tried again at once would spin.
        std::this_thread::yield();
    }
    return false;
}

}  // namespace websterd::test_support
