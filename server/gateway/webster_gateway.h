// The webster side of the gateway: a webster session in front of which each upstream database
// is an index of its own name (unless a local index has that name), found again by its name
// after a reload, and none selected when the reload took it away. While one is selected,
// DEFINE is the upstream's DEFINE (a word not found: SPELLING from its MATCH lev; a word with
// "*" or "?": WILD from its MATCH re), and COMPLETE and ENDINGS come from its MATCH prefix.
// The text is rendered as a local database's is, by what it contains (GCIDE's letter codes or
// plain text). Every other request goes to the webster session behind it. A request whose
// reply is not kept is answered later, without holding the loop; an upstream that fails is
// said in a recoverable error that names the database and the cause.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "server/gateway/pending_asks.h"
#include "server/loop/protocol_session.h"
#include "server/upstream/upstream_databases.h"

namespace websterd {

class WebsterGateway final : public ProtocolSession {
  public:
    WebsterGateway(std::unique_ptr<ProtocolSession> inner, const Databases& databases,
                   const UpstreamDatabases& upstreams);

    void Rebind(const Databases& databases) override;
    After HandleLine(std::string_view line, std::string& reply) override;
    void AppendRequestTooLong(std::string& reply) const override {
        inner_->AppendRequestTooLong(reply);
    }
    // The session's, for a request it answered; this gateway's own for one answered at once
    // here; none for one answered later, which the counters do not break down.
    const RequestOutcome* LastOutcome() const override;
    void SetWaker(Waker waker) override { waker_ = std::move(waker); }
    After Finish(std::string& reply) override;

  private:
    enum class Asked { kDefinition, kSpellings, kPattern, kCompletion, kEndings };

    After AskUpstream(Asked asked, std::string_view strategy, std::string_view word,
                      std::string& reply);
    void AppendFailure(std::string& reply, const UpstreamResult& result) const;
    static std::string_view KeptForm(Asked asked);
    // The reply to what was asked, made of the upstream's answer (none: it found nothing).
    void AppendAnswer(const DictReply& answer, bool none, std::string& reply) const;

    After Answer(std::string_view line, std::string& reply);

    std::unique_ptr<ProtocolSession> inner_;
    enum class Outcome { kInner, kOwn, kLater } outcomeFrom_ = Outcome::kInner;
    RequestOutcome outcome_;
    const Databases* databases_;
    const UpstreamDatabases& upstreams_;
    std::shared_ptr<const UpstreamDatabases::Set> served_;  // held while a request is on its way
    // The upstream database chosen as the index, by name, so that a reload finds it again.
    std::string selectedName_;
    const UpstreamDatabases::Named* selected_ = nullptr;
    Waker waker_;
    std::shared_ptr<PendingAsks> pending_;
    Asked asked_ = Asked::kDefinition;
    std::string word_;     // what the pending request asked for
    std::string command_;  // and the command it asked the upstream
};

}  // namespace websterd
