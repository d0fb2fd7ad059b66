// What a connection needs of the protocol it speaks, so that the loops serve webster and DICT
// alike without knowing either: a session per connection that answers one request line at a
// time with the whole reply, and a maker of sessions for each listener, which may greet a new
// connection first. The protocols' own sessions are wrapped to this shape where the process is
// put together (server/process/); nothing here knows a request, beyond the kinds each protocol
// reports its requests in for the counters (server/outcome/).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "server/databases/databases.h"
#include "server/outcome/request_outcome.h"

namespace websterd {

class ProtocolSession {
  public:
    // kLater: the reply comes later (it is asked of a server elsewhere); the session calls its
    // waker, from any thread, once Finish can append it. No other request is answered meanwhile.
    enum class After { kKeepOpen, kClose, kLater };
    using Waker = std::function<void()>;

    virtual ~ProtocolSession() = default;

    // Answers from here on from these databases, loaded anew while the connection stays open.
    virtual void Rebind(const Databases& databases) = 0;

    // line: one request line without its line end, at most the connection's line limit.
    // Appends the whole reply.
    virtual After HandleLine(std::string_view line, std::string& reply) = 0;

    // What to call once a reply that comes later is ready. A session that never answers later
    // need not keep it.
    virtual void SetWaker(Waker /*waker*/) {}

    // Appends the reply of the request HandleLine answered with kLater, once its waker was
    // called.
    virtual After Finish(std::string& /*reply*/) { return After::kKeepOpen; }

    // The reply to a line over the limit; the connection closes after sending it.
    virtual void AppendRequestTooLong(std::string& reply) const = 0;

    // What the request answered last asked and got, for the counters: the one HandleLine
    // answered, or, once Finish has appended its reply, the one answered later.
    virtual RequestOutcome LastOutcome() const = 0;
};

class SessionMaker {
  public:
    virtual ~SessionMaker() = default;

    // The longest request line the protocol allows, its line end not counted: longer ones
    // are answered as too long, and the connection closes.
    virtual size_t MaxRequestLength() const = 0;

    // The session of a new connection, answering from databases; what the protocol sends
    // before the first request (a banner) is appended to greeting.
    virtual std::unique_ptr<ProtocolSession> Open(const Databases& databases,
                                                  std::string& greeting) const = 0;
};

}  // namespace websterd
