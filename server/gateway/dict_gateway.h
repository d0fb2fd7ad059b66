// The DICT side of the gateway: a DICT session in front of which the upstream databases are
// listed and answered like local ones. DEFINE and MATCH of an upstream database are its
// upstream's, under this server's name for it; "*" gathers the local databases' answers and
// every upstream's, "!" takes the first database in order that has one; SHOW DB lists the
// upstream databases too, each described as its upstream describes it; SHOW INFO is passed
// through. Text bodies are passed on as the upstream sent them, framed again. An upstream that
// fails gives 420 with the database and the cause, or, where other databases answered, their
// answers and the failure said in the closing status line. Every other command goes to the
// session behind it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "server/gateway/pending_asks.h"
#include "server/loop/protocol_session.h"
#include "server/upstream/upstream_databases.h"

namespace websterd {

class DictGateway final : public ProtocolSession {
  public:
    DictGateway(std::unique_ptr<ProtocolSession> inner, const UpstreamDatabases& upstreams);

    // The upstream databases are taken anew with the local ones: a reload replaces both.
    void Rebind(const Databases& databases) override;
    After HandleLine(std::string_view line, std::string& reply) override;
    void AppendRequestTooLong(std::string& reply) const override {
        inner_->AppendRequestTooLong(reply);
    }
    // The session's, for a command it answered; this gateway's own for one answered here, at
    // once or later.
    RequestOutcome LastOutcome() const override;
    void SetWaker(Waker waker) override { waker_ = std::move(waker); }
    After Finish(std::string& reply) override;

  private:
    enum class Asked { kDefine, kMatch, kShowDatabases, kShowInformation };
    enum class Scope { kOne, kAll, kFirst };

    After Answer(std::string_view line, std::string& reply);
    // The upstreams' answers gathered, the local one included.
    After Gather(std::string& reply);
    // Takes the class of the reply appended from start, once it is whole.
    After Counted(After after, std::string_view reply, size_t start);

    // Asks command (with "%" for the upstream's database name) of each of asked, behind what
    // the local databases answered (local, a whole DICT reply, or empty).
    After Ask(Asked what, Scope scope, std::vector<const UpstreamDatabases::Named*> asked,
              const std::string& command, std::string local, std::string& reply);
    void AppendDefinitions(std::string& reply);
    void AppendMatches(std::string& reply);
    void AppendDatabases(std::string& reply);
    void AppendInformation(std::string& reply);
    // The name under which the reply made for this connection is kept beside the upstream's.
    std::string_view KeptForm() const { return mime_ ? "dict with MIME" : "dict"; }

    std::unique_ptr<ProtocolSession> inner_;
    const UpstreamDatabases& upstreams_;
    std::shared_ptr<const UpstreamDatabases::Set> served_;  // held while a request is on its way
    bool ownOutcome_ = false;  // the last command was answered here, not by the session
    DictOutcome outcome_;
    bool mime_ = false;
    Waker waker_;
    std::shared_ptr<PendingAsks> pending_;
    Asked asked_ = Asked::kDefine;
    Scope scope_ = Scope::kOne;
    std::vector<const UpstreamDatabases::Named*> askedOf_;
    std::string local_;
    std::string command_;  // of a request of one database: its reply's form is kept beside it
};

}  // namespace websterd
