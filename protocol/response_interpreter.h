#pragma once

// The response interpreter: gives meaning to the reply lines that the reader cuts, by a state
// machine of four states (a header expected, candidate words, cross references, definition
// text). Its outputs are host operations: status text, word list, word box, transcript, alert
// sounds, and on a fatal server error the close of the connection.
//
// It does not know which request a reply answers, and nothing resets it between replies or
// connections. Server text only ever reaches the host as a value, never as a format.
//
// Lines that lack the field their reply reads are taken soundly: a word line without a number
// or a word adds nothing (as a cross reference it still counts), a COMPLETION without a word
// leaves the word box alone, a DEFINITION without a number counts 0 cross references, and a
// count beyond 16 bits is taken as the nearest 16-bit value. A COMPLETION takes the rest of its
// line, blanks at its end dropped, so that a completion of several words stays whole.
//
// A reply that goes past what the client takes of one reply (protocol/reply_bounds.h) is cut
// off by the reader, which tells the interpreter through ReplyTooLong.

#include <cstdint>

#include "protocol/host.h"
#include "protocol/request_record.h"
#include "protocol/response_reader.h"
#include "protocol/server_link.h"

namespace lexidor {

enum ResponseState : uint16_t {
    RS_HEADER = 0,
    RS_WORDLIST = 1,
    RS_CROSSREF = 2,
    RS_DEFINITION = 3,
};

class ResponseInterpreter : public ReplyLineHandler {
  public:
    static constexpr int kMessageBufferSize = 512;

    // requests is asked for requestSent at each DEFINITION header.
    ResponseInterpreter(Host& host, ServerLink& link, const RequestRecord& requests);

    // line: a NUL-terminated reply line ending in "\n", or nullptr for an end-of-response mark.
    void HandleServerLine(const char* line) override;
    // Word lines and cross references are candidate words.
    bool ExpectsCandidateWord() const override;
    // Writes one transcript line saying so, expects a header again (the rest of the reply will
    // not come) and closes the connection as a fatal server error does; what the reply showed
    // so far stays.
    void ReplyTooLong(ReplyBound bound) override;

    // The state, as the handling of the lines so far has left it; only that handling changes
    // it, and nothing resets it between replies or connections.
    uint16_t responseState() const { return responseState_; }
    // The cross-reference lines still expected of the last DEFINITION header.
    int16_t crossRefCount() const { return crossRefCount_; }
    // 1 from a DEFINITION header with cross references until a header opens a list of
    // candidates.
    uint16_t crossRefsShown() const { return crossRefsShown_; }

  private:
    // Puts the interpreter into a state value that no input leads to, for the test of how the
    // interpreter gets out of one.
    friend struct ResponseInterpreterTestPeer;

    void HandleHeader(const char* line);
    void HandleWordLine(const char* line);
    void HandleCrossReference(const char* line);
    void HandleDefinitionText(const char* line);
    void HandleUnknownState();

    void OnDefinitionHeader(const char* line);
    void OpenCandidateList(const char* statusText);
    void AddWordFrom(const char* line);
    void Beep(int times);

    // The only place that changes responseState_.
    void EnterState(ResponseState next);

    Host& host_;
    ServerLink& link_;
    const RequestRecord& requests_;
    uint16_t responseState_ = RS_HEADER;
    int16_t crossRefCount_ = 0;
    uint16_t crossRefsShown_ = 0;
    char messageBuffer_[kMessageBufferSize] = {};
};

}  // namespace lexidor
