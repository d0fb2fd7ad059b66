#pragma once

// The request side of the protocol: the four lookup commands. Each reads the word box, forms
// its request lines ("INDEX dictionary\r\n", "DEFINE %s\r\n", ...) and hands each to the
// server link; replies come back later on their own. Define and Thesaurus also write the
// separator line into the transcript, and Define keeps the word history.

#include <cstdint>

#include "protocol/host.h"
#include "protocol/server_link.h"

namespace lexidor {

class Requests {
public:
    Requests(Host& host, ServerLink& link);

    void Define();
    void Thesaurus();
    void Complete();
    void Endings();

    // 1 from the first DEFINE, COMPLETE or ENDINGS request on; never cleared.
    uint16_t requestSent = 0;

private:
    Host& host_;
    ServerLink& link_;
};

}  // namespace lexidor
