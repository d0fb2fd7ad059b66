// The webster side of the gateway: a webster session in front of which upstream databases are
// indexes: each under its own name (unless a local index has that name), and each index the
// admin made that names one, beside local databases or not. The index a client chose is
// found again by its name after a reload, which may make it this gateway's or the session
// behind's; none is selected when the reload took it away. While one is
// selected, a DEFINE is answered by the first of its databases that has the word (an
// upstream's DEFINE); a word none has gets spelling suggestions from them all (an upstream's
// MATCH by the first of lev, soundex and prefix that its SHOW STRAT lists), a word with "*" or
// "?" the matches of them all (MATCH re, or regexp with the basic syntax; an upstream that
// offers neither fails the request), and COMPLETE and ENDINGS come from them all (MATCH
// prefix), each word once. An upstream's text is rendered as
// a local database's is, by what it contains (GCIDE's letter codes or plain text). Every other
// request goes to the webster session behind it. A request whose reply is not kept is
// answered later, without holding the loop; an upstream that fails, where no other database
// answered, is said in a recoverable error that names the database and the cause.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/gateway/pending_asks.h"
#include "server/loop/protocol_session.h"
#include "server/upstream/upstream_databases.h"
#include "server/webster/index_search.h"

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
    // The session's, for a request it answered; this gateway's own for one answered here, at
    // once or later.
    RequestOutcome LastOutcome() const override;
    void SetWaker(Waker waker) override { waker_ = std::move(waker); }
    After Finish(std::string& reply) override;

  private:
    enum class Asked { kDefinition, kSpellings, kPattern, kCompletion, kEndings };
    // One database of the selected index: a local one or an upstream one.
    struct Member {
        const Dictionary* local = nullptr;
        const UpstreamDatabases::Named* upstream = nullptr;
    };

    // The databases of the index of that name in the sets served now; none when it is no
    // index of this gateway's.
    std::vector<Member> MembersOf(std::string_view name) const;
    // The upstream database that is the whole selected index, if it is one: its replies made
    // are kept beside its upstream's.
    const UpstreamDatabases::Named* Sole() const;

    // Asks what was asked of every member; for spelling suggestions and patterns, first which
    // strategies each upstream offers.
    After AskUpstream(Asked asked, std::string_view word, std::string& reply);
    // The strategy each upstream member is asked by, of those offers lists (their SHOW STRAT
    // results, in the members' order); a member that offers none, or whose offer failed, is
    // settled without asking.
    void ChooseStrategies(const std::vector<UpstreamResult>& offers);
    After AskMembers(std::string& reply);
    static std::string_view KeptForm(Asked asked);
    void AppendDefinitionOf(const DictReply& answer, std::string& reply) const;
    // Adds the words a member found for the request pending: a local one's own search, an
    // upstream's from the reply it answered with.
    void MemberWords(const Member& member, const UpstreamResult* result,
                     std::vector<std::string>& words) const;
    void AppendWords(const std::vector<std::string>& words, std::string& reply) const;

    After Answer(std::string_view line, std::string& reply);
    // The answers to the request asked upstream, or a second request made of them.
    After Continue(std::string& reply);
    // Takes the kind of the reply appended from start, once it is whole.
    After Counted(After after, std::string_view reply, size_t start);

    std::unique_ptr<ProtocolSession> inner_;
    bool ownOutcome_ = false;  // the last request was answered here, not by the session
    WebsterOutcome outcome_;
    const Databases* databases_;
    const UpstreamDatabases& upstreams_;
    std::shared_ptr<const UpstreamDatabases::Set> served_;  // held while a request is on its way
    // The index the client chose last, this gateway's or the session behind's, by name, so
    // that a reload finds it again; its databases while it is this gateway's; and whether a
    // reload took away this gateway's without the session behind having one of that name.
    std::string chosenName_;
    std::vector<Member> members_;
    bool vanished_ = false;
    Waker waker_;
    std::shared_ptr<PendingAsks> pending_;
    Asked asked_ = Asked::kDefinition;
    std::string word_;     // what the pending request asked for
    std::string command_;  // and the command it asked the sole upstream
    enum class Step { kStrategies, kAnswers } step_ = Step::kAnswers;
    // By member: the strategy it is asked by, or its result when it is not to be asked.
    std::vector<std::string_view> strategies_;
    std::vector<std::optional<UpstreamResult>> settled_;
    // The members asked, in the order of their results.
    std::vector<size_t> askedAt_;
    // For a DEFINE, the word found in a local member after the upstream ones asked.
    std::optional<FoundHeadword> localDefinition_;
};

}  // namespace websterd
