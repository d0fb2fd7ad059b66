#pragma once

// The response interpreter: gives meaning to the reply lines that the reader cuts, by a state
// machine of four states (a header expected, candidate words, cross references, definition
// text). Its outputs are host operations: status text, word list, word box, transcript, alert
// sounds, and on a fatal server error the close of the connection.
//
// It does not know which request a reply answers, and nothing resets it between replies or
// connections.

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
    // requestSent is read at each DEFINITION header; the requests own it.
    ResponseInterpreter(Host& host, ServerLink& link, const uint16_t& requestSent);

    // line: a NUL-terminated reply line ending in "\n", or nullptr for an end-of-response mark.
    void HandleServerLine(const char* line) override;

    uint16_t responseState = RS_HEADER;
    int16_t crossRefCount = 0;
    uint16_t crossRefsShown = 0;

private:
    Host& host_;
    ServerLink& link_;
    const uint16_t& requestSent_;
    char messageBuffer_[512] = {};
};

}  // namespace lexidor
