// One DICT connection's conversation, without the sockets: the banner to open it, then one
// command line at a time answered with the whole reply, status lines and text bodies as the
// DICT protocol frames them (reply_text.h). A session remembers only whether the client asked
// for MIME headers; everything else it reads from the shared, read-only databases, which also
// keep its finished DEFINE and MATCH replies. The caller cuts
// the byte stream into lines and enforces their length (see AppendRequestTooLong). It knows nothing
// of the webster protocol.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "server/databases/databases.h"
#include "server/dict/match_strategies.h"
#include "server/dict/reply_text.h"
#include "server/outcome/request_outcome.h"

namespace websterd {

// What the banner and SHOW SERVER say of the server, the same for every connection.
struct DictServerIdentity {
    std::string hostName;  // as the banner's message id has it (characters a msg-id allows)
    std::string software;  // "websterd 1.2.3"
    std::string stamp;     // one run of the server apart from others: "pid.start-time"
};

class DictSession {
  public:
    // A command line may hold this many bytes before its line end.
    static constexpr size_t kMaxRequestLength = 1024;

    // connectionNumber makes the banner's message id unique within the run.
    DictSession(const Databases& databases, const DictServerIdentity& identity,
                uint64_t connectionNumber);

    // "220 ..." with the capabilities and the message id: what the server sends first.
    void AppendGreeting(std::string& reply) const;

    // Answers from here on from these databases. For databases loaded anew while the
    // connection stays open.
    void Rebind(const Databases& databases);

    enum class After { kKeepOpen, kClose };

    // line: one command line without its CR LF or LF. Appends the whole reply.
    After HandleLine(std::string_view line, std::string& reply);

    // The reply to a line longer than kMaxRequestLength; the caller closes after sending it.
    static void AppendRequestTooLong(std::string& reply);

    // What the last HandleLine was asked and how it answered, for the server's counters.
    const DictOutcome& LastOutcome() const { return lastOutcome_; }

  private:
    After Answer(std::string_view line, std::string& reply);
    void Define(std::string_view database, std::string_view word, std::string& reply);
    // The reply to a DEFINE made afresh; false when it is an error of the moment (a text that
    // cannot be read), not to be kept.
    bool AppendDefinitions(const std::vector<size_t>& selected, bool firstOnly,
                           std::string_view asked, std::string& reply) const;
    void Match(std::string_view database, std::string_view strategy, std::string_view word,
               std::string& reply);
    void AppendMatches(const std::vector<size_t>& selected, bool firstOnly,
                       const Strategy& strategy, std::string_view word, std::string& reply) const;
    void Show(const std::vector<std::string>& parameters, std::string& reply);
    void ShowDatabases(std::string& reply);
    void ShowStrategies(std::string& reply) const;
    void ShowInformation(std::string_view database, std::string& reply);
    void ShowServer(std::string& reply) const;
    void Option(const std::vector<std::string>& parameters, std::string& reply);

    // The databases a command names: one, every one ("*"), or every one until the first that
    // answers ("!"). False when the name is none of these.
    bool SelectDatabases(std::string_view name, std::vector<size_t>& selected) const;
    void AppendText(std::string& reply, std::string_view text) const;

    const Databases* databases_;
    const DictServerIdentity* identity_;
    uint64_t connectionNumber_;
    TextHeader header_ = TextHeader::kNone;
    ReplyCacheKey replyKey_;  // the key of the reply looked for, its buffer kept for the next
    DictOutcome lastOutcome_;
};

}  // namespace websterd
