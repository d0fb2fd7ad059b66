// One client's conversation with websterd, apart from its socket: the request lines coming in,
// the replies waiting to go out, and when the conversation is over. The event loop
// (service_event_loop.h) moves the bytes and decides when to answer; this class decides what
// they mean for the connection. Requests are answered one at a time, when the loop asks, so
// that the loop can share its time among its connections. Queued output is bounded: while the
// replies not yet taken pass kOutputLimit, no further request is answered and no more input is
// wanted, so a client that does not read its replies holds at most one reply beyond the bound.
// Input is wanted only once every complete request received has been answered, so the bytes
// held stay bounded too.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "server/databases/current_databases.h"
#include "server/loop/connection_request_lines.h"
#include "server/loop/protocol_session.h"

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
    kCutByStop,
    kEvicted,
    kNotWatched,
};
std::string_view EndReasonText(EndReason reason);

class Connection {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr size_t kOutputLimit = 64 * 1024;

    // Answers each request from the databases current when it comes, holding them only while it
    // answers, in a session that sessions makes; its greeting, if the protocol has one, is the
    // first output.
    Connection(const CurrentDatabases& databases, const SessionMaker& sessions, std::string peer,
               Clock::time_point now);

    // Bytes from the client, held until AnswerNext takes their requests.
    void Received(std::string_view bytes);
    // The client sends no more. Requests already complete are still answered.
    void ReceivedEnd();

    // True while a complete request, or the end of the input, waits for AnswerNext and the
    // output bound leaves room for its reply.
    bool CanAnswer() const {
        return phase_ == Phase::kOpen && unanswered_ && !waiting_ && UnderOutputLimit();
    }
    // Answers the next complete request; false when there was none (CanAnswer then turns false,
    // and at the end of the input the conversation closes).
    bool AnswerNext();

    // Replies not yet sent, and how many of their bytes went out.
    std::string_view Unsent() const { return std::string_view(output_).substr(sent_); }
    void Sent(size_t count);

    bool WantsInput() const {
        return phase_ == Phase::kOpen && !unanswered_ && !waiting_ && UnderOutputLimit();
    }

    // A reply that comes later (ProtocolSession::kLater): waker is called, from any thread, once
    // it is ready; then Resume appends it, and requests are answered again. Resume is true when
    // it appended that reply, false when there was none to wait for or it comes later still.
    void SetWaker(ProtocolSession::Waker waker) { session_->SetWaker(std::move(waker)); }
    bool WaitingForReply() const { return waiting_; }
    bool Resume();
    uint64_t RequestCount() const { return requestCount_; }
    // What the request answered last asked and got: the one AnswerNext answered, or the one
    // whose reply Resume appended.
    RequestOutcome LastOutcome() const { return session_->LastOutcome(); }
    // Nothing more will be sent: the socket can be closed once the client has been given the
    // chance to take what was sent.
    bool Done() const { return phase_ == Phase::kClosing && Unsent().empty(); }
    bool InputEnded() const { return inputEnded_; }
    // A complete request not yet answered, or a reply not yet sent whole. A line still coming
    // is no request yet.
    bool RequestInProgress() const {
        return (phase_ == Phase::kOpen && requests_.HasNext()) || waiting_ || !Unsent().empty();
    }
    // The service stops: no further request is answered, and the conversation ends once what
    // was answered has gone out.
    void EndForStop() { Close(EndReason::kServerStopping); }
    // Set once the conversation is over; what the log line gives as the reason.
    EndReason Reason() const { return reason_; }

    // The one line logged when the connection ends, without its line end.
    std::string LogLine(EndReason reason, Clock::time_point now) const;

  private:
    enum class Phase { kOpen, kClosing };
    bool UnderOutputLimit() const { return Unsent().size() < kOutputLimit; }
    Connection(const CurrentDatabases& databases, const CurrentDatabases::Snapshot& current,
               const SessionMaker& sessions, std::string peer, Clock::time_point now);
    void Answer(std::string_view line);
    void Close(EndReason reason);

    const CurrentDatabases* current_;
    uint64_t generation_;  // of the databases session_ was last bound to; none held between
    std::string output_;   // before session_, which may greet into it as it is made
    std::unique_ptr<ProtocolSession> session_;
    RequestLines requests_;
    size_t sent_ = 0;
    Phase phase_ = Phase::kOpen;
    bool inputEnded_ = false;
    bool waiting_ = false;     // for a reply that comes later
    bool unanswered_ = false;  // bytes or the end came since TakeLine last found no request
    EndReason reason_ = EndReason::kClientClosed;

    std::string peer_;
    Clock::time_point opened_;
    uint64_t requestCount_ = 0;
    uint64_t bytesIn_ = 0;
    uint64_t bytesOut_ = 0;
};

}  // namespace websterd
