#pragma once

// A load through a balancer: many connections at once, each sending one request, waiting for
// its whole reply and checking it byte for byte, then sending the next. A connection closed by
// the far side is opened again, as the Lexidor client does; a request whose connection closed
// before a byte of its reply came is sent again on the new one (every webster request only
// reads, and the server cannot have begun to answer it), while a reply cut partway is counted
// as lost. It knows the requests and their replies, nothing of the servers behind.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace websterd::test_support {

struct LoadRequest {
    std::string line;   // CR LF included
    std::string reply;  // the whole reply, its mark included
};

struct LoadFigures {
    uint64_t answered = 0;    // whole and right
    uint64_t sentAgain = 0;   // closed before a byte of the reply came, and sent again
    uint64_t cut = 0;         // the connection closed partway through the reply
    uint64_t wrong = 0;       // a whole reply that is not the one expected
    uint64_t unanswered = 0;  // given up: no reply within the wait, or too many tries
    uint64_t reconnects = 0;
    uint64_t Lost() const { return cut + wrong + unanswered; }
    LoadFigures Since(const LoadFigures& before) const;
};

class ReconnectingLoad {
  public:
    using Clock = std::chrono::steady_clock;

    // Starts the connections to 127.0.0.1:port at once; each walks the requests from a place
    // of its own.
    ReconnectingLoad(uint16_t port, unsigned connections, std::vector<LoadRequest> requests);
    ~ReconnectingLoad();  // stops
    ReconnectingLoad(const ReconnectingLoad&) = delete;
    ReconnectingLoad& operator=(const ReconnectingLoad&) = delete;

    // From any thread, while it runs.
    LoadFigures Figures() const;
    // The latest time a connection that had been closed had a request answered again, or the
    // epoch.
    Clock::time_point LastAnsweredAfterAClose() const;

    // Waits until answered has passed count or limit has passed; true in the first case.
    bool WaitForAnswered(uint64_t count, std::chrono::milliseconds limit) const;

    // Ends every connection and waits for their threads.
    void Stop();

  private:
    void Run(unsigned connection);

    const uint16_t port_;
    const std::vector<LoadRequest> requests_;
    std::atomic<bool> stopping_{false};
    std::atomic<uint64_t> answered_{0};
    std::atomic<uint64_t> sentAgain_{0};
    std::atomic<uint64_t> cut_{0};
    std::atomic<uint64_t> wrong_{0};
    std::atomic<uint64_t> unanswered_{0};
    std::atomic<uint64_t> reconnects_{0};
    std::atomic<Clock::rep> lastAnsweredAfterAClose_{0};
    std::vector<std::thread> threads_;
};

}  // namespace websterd::test_support
