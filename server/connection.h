// One client's conversation with websterd, apart from its socket: the request lines coming in,
// the replies waiting to go out, and when the conversation is over. The event loop
// (service_event_loop.h) moves the bytes; this class decides what they mean for the
// connection. Queued output is bounded: while the replies not yet taken pass kOutputLimit, no
// further request is answered and no more input is wanted, so a client that does not read
// its replies holds at most one reply beyond the bound.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "server/connection_request_lines.h"
#include "server/current_databases.h"
#include "server/request_handler.h"

namespace websterd {

// Why a connection ended, as its log line says it.
enum class EndReason {
    kClientClosed,
    kClientClosedMidRequest,
    kRequestTooLong,
    kSessionClosed,
    kIdleTimeout,
    kSendFailed,
    kClientReset,
    kReceiveFailed,
    kServerStopping,
};
std::string_view EndReasonText(EndReason reason);

class Connection {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr size_t kOutputLimit = 64 * 1024;

    // Answers from the databases current at each request.
    Connection(const CurrentDatabases& databases, std::string peer, Clock::time_point now);

    // Bytes from the client: each complete request is answered in order, while the output
    // queued stays under its bound.
    void Received(std::string_view bytes);
    // The client sends no more. Requests already complete are still answered.
    void ReceivedEnd();

    // Replies not yet sent, and how many of their bytes went out.
    std::string_view Unsent() const { return std::string_view(output_).substr(sent_); }
    void Sent(size_t count);

    bool WantsInput() const { return phase_ == Phase::kOpen && Unsent().size() < kOutputLimit; }
    // Nothing more will be sent: the socket can be closed once the client has been given the
    // chance to take what was sent.
    bool Done() const { return phase_ == Phase::kClosing && Unsent().empty(); }
    bool InputEnded() const { return inputEnded_; }
    // Set once the conversation is over; what the log line gives as the reason.
    EndReason Reason() const { return reason_; }

    // The one line logged when the connection ends, without its line end.
    std::string LogLine(EndReason reason, Clock::time_point now) const;

  private:
    enum class Phase { kOpen, kClosing };
    void AnswerQueuedRequests();
    void TakeReloadedDatabases();
    void Close(EndReason reason);

    const CurrentDatabases* current_;
    CurrentDatabases::Snapshot databases_;  // what session_ answers from
    Session session_;
    RequestLines requests_;
    std::string output_;
    size_t sent_ = 0;
    Phase phase_ = Phase::kOpen;
    bool inputEnded_ = false;
    EndReason reason_ = EndReason::kClientClosed;

    std::string peer_;
    Clock::time_point opened_;
    uint64_t requestCount_ = 0;
    uint64_t bytesIn_ = 0;
    uint64_t bytesOut_ = 0;
};

}  // namespace websterd
