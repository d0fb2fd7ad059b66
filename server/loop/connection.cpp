// Connection: answering request lines within the output bound, and the log line.

#include "server/loop/connection.h"

#include <cstdio>

namespace websterd {

std::string_view EndReasonText(EndReason reason) {
    switch (reason) {
        case EndReason::kClientClosed:
            return "client closed";
        case EndReason::kClientClosedMidRequest:
            return "client closed mid-request";
        case EndReason::kRequestTooLong:
            return "request too long";
        case EndReason::kSessionClosed:
            return "closed by request";
        case EndReason::kIdleTimeout:
            return "idle time-out";
        case EndReason::kSendFailed:
            return "send failed";
        case EndReason::kClientReset:
            return "client reset";
        case EndReason::kReceiveFailed:
            return "receive failed";
        case EndReason::kServerStopping:
            return "server stopping";
        case EndReason::kCutByStop:
            return "cut by the stop";
        case EndReason::kEvicted:
            return "closed to make room";
        case EndReason::kNotWatched:
            return "cannot be watched";
    }
    return "unknown";
}

Connection::Connection(const CurrentDatabases& databases, const SessionMaker& sessions,
                       std::string peer, Clock::time_point now)
    : Connection(databases, databases.Take(), sessions, std::move(peer), now) {}

Connection::Connection(const CurrentDatabases& databases, const CurrentDatabases::Snapshot& current,
                       const SessionMaker& sessions, std::string peer, Clock::time_point now)
    : current_(&databases),
      generation_(current.generation),
      session_(sessions.Open(*current.databases, output_)),
      requests_(sessions.MaxRequestLength()),
      peer_(std::move(peer)),
      opened_(now) {}

void Connection::Received(std::string_view bytes) {
    if (phase_ != Phase::kOpen) {
        return;  // a closing connection only drains what the client still sends
    }
    bytesIn_ += bytes.size();
    requests_.Append(bytes);
    unanswered_ = true;
}

void Connection::ReceivedEnd() {
    inputEnded_ = true;
    // Complete requests still held are answered as the output bound allows; then the
    // conversation closes, and an unfinished request at the end is dropped.
    unanswered_ = true;
}

void Connection::Sent(size_t count) {
    sent_ += count;
    bytesOut_ += count;
    if (sent_ == output_.size()) {
        output_.clear();
        sent_ = 0;
    }
}

bool Connection::AnswerNext() {
    if (!CanAnswer()) {
        return false;
    }
    // Replies are appended behind what is unsent; what went out already is let go.
    output_.erase(0, sent_);
    sent_ = 0;
    std::string_view line;
    switch (requests_.TakeLine(line)) {
        case RequestLines::Next::kLine:
            ++requestCount_;
            Answer(line);
            // Known now rather than at the next call, so that a client that waits for each
            // reply is read again at once instead of a turn later.
            unanswered_ = inputEnded_ || requests_.HasNext();
            return true;
        case RequestLines::Next::kTooLong:
            session_->AppendRequestTooLong(output_);
            Close(EndReason::kRequestTooLong);
            return false;
        case RequestLines::Next::kIncomplete:
            unanswered_ = false;
            if (inputEnded_) {
                Close(requests_.HoldsPartialLine() ? EndReason::kClientClosedMidRequest
                                                   : EndReason::kClientClosed);
            }
            return false;
    }
    return false;
}

// The set is taken whole for each request, so that no reply mixes two sets of databases; the
// connection keeps none of it between requests.
void Connection::Answer(std::string_view line) {
    const CurrentDatabases::InUse databases = current_->ForThisThread();
    if (databases.generation != generation_) {
        session_->Rebind(*databases.databases);
        generation_ = databases.generation;
    }
    const ProtocolSession::After after = session_->HandleLine(line, output_);
    if (after == ProtocolSession::After::kLater) {
        waiting_ = true;
    } else if (after == ProtocolSession::After::kClose) {
        Close(EndReason::kSessionClosed);
    }
}

bool Connection::Resume() {
    if (!waiting_) {
        return false;
    }
    waiting_ = false;
    output_.erase(0, sent_);
    sent_ = 0;
    const ProtocolSession::After after = session_->Finish(output_);
    if (after == ProtocolSession::After::kLater) {
        waiting_ = true;  // a second request elsewhere, made of the first one's reply
    } else if (after == ProtocolSession::After::kClose) {
        Close(EndReason::kSessionClosed);
    }
    return !waiting_;
}

void Connection::Close(EndReason reason) {
    if (phase_ == Phase::kOpen) {
        phase_ = Phase::kClosing;
        reason_ = reason;
    }
}

std::string Connection::LogLine(EndReason reason, Clock::time_point now) const {
    const double seconds = std::chrono::duration<double>(now - opened_).count();
    char figures[160];
    std::snprintf(figures, sizeof figures, ": %llu requests, %llu bytes in, %llu bytes out, %.3f s",
                  static_cast<unsigned long long>(requestCount_),
                  static_cast<unsigned long long>(bytesIn_),
                  static_cast<unsigned long long>(bytesOut_), seconds);
    std::string line = peer_;
    line += " closed (";
    line += EndReasonText(reason);
    line += ")";
    line += figures;
    return line;
}

}  // namespace websterd
