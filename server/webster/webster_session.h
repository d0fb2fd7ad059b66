// One connection's conversation with the server, without the sockets: it takes one request
// line at a time and appends the whole reply, in the framing the client reads (reply_lines.h).
// A session remembers only which index the connection has chosen (one or more databases,
// index_search.h); everything else it reads from the shared, read-only databases, which also keep
// its finished DEFINE replies. The caller cuts the byte stream into lines and enforces their length
// (see AppendRequestTooLong).
#pragma once

#include <string>
#include <string_view>

#include "server/databases/databases.h"
#include "server/outcome/request_outcome.h"
#include "server/webster/index_search.h"

namespace websterd {

// The most spelling suggestions a reply lists, and the most words of a pattern or of endings: a
// pattern such as "*" would otherwise send every headword.
inline constexpr size_t kMaxSpellingSuggestions = 20;
inline constexpr size_t kMaxListedWords = 500;

// The index a session has chosen before its first INDEX.
inline constexpr std::string_view kDefaultIndex = "dictionary";

// A request line read: what it asks, by its keyword in any case, and its argument, the client's
// word as typed made 7-bit, case and inner blanks kept, without the blanks around it (a client
// may send what was typed).
struct WebsterRequestLine {
    WebsterRequest request;
    std::string argument;
};
WebsterRequestLine ReadWebsterRequest(std::string_view line);

// Appends the DEFINE reply of found, a headword of one of databases; when its text cannot be
// read, says so (once a headword, in the log) and returns false: the reply is not to be kept.
bool AppendFoundDefinition(const Databases& databases, const FoundHeadword& found,
                           std::string& reply);

class WebsterSession {
  public:
    static constexpr size_t kMaxRequestLength = 1024;

    explicit WebsterSession(const Databases& databases);  // kDefaultIndex selected

    // Answers from here on from these databases, with the index of the same name selected (none
    // when they lack it). For databases loaded anew while the connection stays open.
    void Rebind(const Databases& databases);

    enum class After { kKeepOpen, kClose };

    // line: one request line without its CR LF or LF, at most kMaxRequestLength bytes (a longer
    // one is answered as by AppendRequestTooLong, and the connection is to be closed). Appends
    // the whole reply, its final 0x80 included, to reply.
    After HandleLine(std::string_view line, std::string& reply);

    // "ERROR FATAL request too long" as a whole reply; the caller closes after sending it.
    static void AppendRequestTooLong(std::string& reply);

    // What the last HandleLine was asked and how it answered, for the server's counters.
    const WebsterOutcome& LastOutcome() const { return lastOutcome_; }

  private:
    After Answer(std::string_view line, std::string& reply);
    void SelectIndex(std::string_view name, std::string& reply);
    void Define(const Databases::Index& index, std::string_view word, std::string& reply);
    // The reply to a DEFINE made afresh; false when it is an error of the moment (a text that
    // cannot be read), not to be kept.
    bool AppendDefinition(const Databases::Index& index, std::string_view word,
                          std::string& reply) const;
    void CompleteWord(const Databases::Index& index, std::string_view prefix,
                      std::string& reply) const;
    void ListEndings(const Databases::Index& index, std::string_view prefix,
                     std::string& reply) const;

    const Databases* databases_;
    std::string selectedName_{kDefaultIndex};
    const Databases::Index* selected_;
    ReplyCacheKey replyKey_;  // the key of the reply looked for, its buffer kept for the next
    WebsterOutcome lastOutcome_;
};

}  // namespace websterd
