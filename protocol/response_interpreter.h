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
// count beyond 16 bits is taken as the nearest 16-bit value.
//
// A reply that goes past what the client takes of one reply (protocol/reply_bounds.h) is cut
// off by the reader, which tells the interpreter through ReplyTooLong.

#include <cstdint>

#include "protocol/host.h"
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

    // requestSent is read at each DEFINITION header; the requests own it.
    ResponseInterpreter(Host& host, ServerLink& link, const uint16_t& requestSent);

    // line: a NUL-terminated reply line ending in "\n", or nullptr for an end-of-response mark.
    void HandleServerLine(const char* line) override;
    // Word lines and cross references are candidate words.
    bool ExpectsCandidateWord() const override;
    // Writes one transcript line saying so, expects a header again (the rest of the reply will
    // not come) and closes the connection as a fatal server error does; what the reply showed
    // so far stays.
    void ReplyTooLong(ReplyBound bound) override;

    uint16_t responseState = RS_HEADER;
    int16_t crossRefCount = 0;
    uint16_t crossRefsShown = 0;

  private:
    void HandleHeader(const char* line);
    void HandleWordLine(const char* line);
    void HandleCrossReference(const char* line);
    void HandleDefinitionText(const char* line);
    void HandleUnknownState();

    void OnDefinitionHeader(const char* line);
    void OpenCandidateList(const char* statusText);
    void AddWordFrom(const char* line);
    void Beep(int times);

    // The only place that changes responseState.
    void EnterState(ResponseState next);

    Host& host_;
    ServerLink& link_;
    const uint16_t& requestSent_;
    char messageBuffer_[kMessageBufferSize] = {};
};

}  // namespace lexidor
