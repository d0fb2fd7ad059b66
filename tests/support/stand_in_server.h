#pragma once

// A scripted webster server for tests: a thread with a listening socket on 127.0.0.1 at a
// port the system picks. It records every byte it receives, in order, over all connections,
// and answers each complete request line (ended by LF) with the next scripted answer, if any:
// whole or one byte per send, then staying open, closing, or resetting the connection.
// Replies keep to the protocol's framing: lines ended by CR LF, each reply closed by the byte
// 0x80.
//
// It knows nothing of what the requests mean; the script decides every answer.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>

#include "base/file_descriptor.h"

namespace lexidor::test_support {

// The bytes of one reply: each line with CR LF, then the end-of-response mark 0x80.
std::string Reply(std::initializer_list<std::string_view> lines);

enum class Delivery { kWhole, kByteByByte };
// Lets test frameworks name a delivery in test names and failure messages.
void PrintTo(Delivery delivery, std::ostream* out);
enum class Afterwards { kStayOpen, kClose, kReset };

struct Answer {
    std::string bytes;  // may be empty: the line gets no reply
    Delivery delivery = Delivery::kWhole;
    Afterwards afterwards = Afterwards::kStayOpen;
};

class StandInServer {
  public:
    StandInServer();
    ~StandInServer();
    StandInServer(const StandInServer&) = delete;
    StandInServer& operator=(const StandInServer&) = delete;

    uint16_t Port() const { return port_; }

    // Queues the answer for the next request line that arrives, on whichever connection.
    void AnswerNextLine(Answer answer);

    std::string Received() const;
    int Accepted() const;
    int Closed() const;  // connections ended, by either side

    // Wait, at most limit, until the condition holds; report whether it does.
    bool WaitForReceived(size_t byteCount, std::chrono::milliseconds limit = kWaitLimit) const;
    bool WaitForAccepted(int count, std::chrono::milliseconds limit = kWaitLimit) const;
    bool WaitForClosed(int count, std::chrono::milliseconds limit = kWaitLimit) const;

    static constexpr std::chrono::milliseconds kWaitLimit{5000};

  private:
    void Serve();
    void HandleReadable(int client, std::string& lineSoFar, bool& ended);
    void Deliver(int client, const Answer& answer);

    base::FileDescriptor listener_;
    base::FileDescriptor wakeup_;  // an eventfd that ends Serve
    uint16_t port_ = 0;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::deque<Answer> answers_;
    std::string received_;
    int accepted_ = 0;
    int closed_ = 0;

    std::thread thread_;
};

// A loopback port on which a socket is bound but nothing listens, so that every connect to it
// is refused, for as long as this object lives.
class RefusingPort {
  public:
    RefusingPort();

    uint16_t Port() const { return port_; }

  private:
    base::FileDescriptor socket_;
    uint16_t port_ = 0;
};

}  // namespace lexidor::test_support
