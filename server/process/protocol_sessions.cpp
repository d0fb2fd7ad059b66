/*
 * Wraps the webster and DICT sessions, which share no base class here, in one template that
 * forwards the loops' calls to them. For each connection a maker's Open builds the wrapped session
 * and, if it was given upstream databases, hands it over to a gateway that then owns it. DICT also
 * writes its greeting at this point, with an identity made once and a number drawn from a counter
 * that its connections share.
 */
#include "server/process/protocol_sessions.h"

#include <unistd.h>

#include <cctype>
#include <ctime>

#include "server/gateway/dict_gateway.h"
#include "server/gateway/webster_gateway.h"
#include "server/webster/webster_session.h"

namespace websterd {
namespace {

// A protocol's own session behind the loops' interface.
template <typename Session>
class Wrapped final : public ProtocolSession {
  public:
    template <typename... Arguments>
    explicit Wrapped(Arguments&&... arguments) : session_(std::forward<Arguments>(arguments)...) {}

    Session& Inner() { return session_; }

    void Rebind(const Databases& databases) override { session_.Rebind(databases); }

    After HandleLine(std::string_view line, std::string& reply) override {
        return session_.HandleLine(line, reply) == Session::After::kClose ? After::kClose
                                                                          : After::kKeepOpen;
    }

    void AppendRequestTooLong(std::string& reply) const override {
        Session::AppendRequestTooLong(reply);
    }

    RequestOutcome LastOutcome() const override { return session_.LastOutcome(); }

  private:
    Session session_;
};

// A message id is made of atoms split by periods: no blank, control, '<', '>' or '\', and no
// empty atom.
std::string MessageIdHost(std::string_view name) {
    // "my_host..example." becomes "my_host.-example": a period is kept only after a character
    // other than a period, and one left at the end is dropped below.
    std::string host;
    for (const char c : name) {
        const bool allowed = std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' ||
                             c == '_' || (c == '.' && !host.empty() && host.back() != '.');
        host += allowed ? c : '-';
    }
    while (!host.empty() && host.back() == '.') {
        host.pop_back();
    }
    return host.empty() ? "localhost" : host;
}

}  // namespace

size_t WebsterSessions::MaxRequestLength() const {
    return WebsterSession::kMaxRequestLength;
}

std::unique_ptr<ProtocolSession> WebsterSessions::Open(const Databases& databases,
                                                       std::string& /*greeting*/) const {
    auto session = std::make_unique<Wrapped<WebsterSession>>(databases);
    if (upstreams_ == nullptr) {
        return session;
    }
    return std::make_unique<WebsterGateway>(std::move(session), databases, *upstreams_);
}

size_t DictSessions::MaxRequestLength() const {
    return DictSession::kMaxRequestLength;
}

std::unique_ptr<ProtocolSession> DictSessions::Open(const Databases& databases,
                                                    std::string& greeting) const {
    // The counter gives back its old value, so the first connection is number 1. Relaxed order is
    // enough, as the number only has to be unique.
    const uint64_t number = opened_.fetch_add(1, std::memory_order_relaxed) + 1;
    auto session = std::make_unique<Wrapped<DictSession>>(databases, identity_, number);
    // The greeting has to be written before the session is moved into the gateway.
    session->Inner().AppendGreeting(greeting);
    if (upstreams_ == nullptr) {
        return session;
    }
    return std::make_unique<DictGateway>(std::move(session), *upstreams_);
}

DictServerIdentity ThisDictServer(std::string_view version) {
    // Zeroed, with the last byte kept out of the call, so that a name cut short still ends in a
    // null.
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) {
        name[0] = '\0';
    }
    return DictServerIdentity{MessageIdHost(name), "websterd " + std::string(version),
                              std::to_string(::getpid()) + '.' +
                                  std::to_string(static_cast<long long>(std::time(nullptr)))};
}

}  // namespace websterd
