#pragma once

// The request side of the protocol: the four lookup commands. Each reads the word box, forms
// its request lines ("INDEX dictionary\r\n", "DEFINE %s\r\n", ...) and hands each to the
// server link; replies come back later on their own. Define and Thesaurus also write the
// separator line into the transcript, and Define keeps the word history.
//
// The commands never wait for a reply and ignore what the link returns: a failed send has been
// reported by the link, and the command goes on with its next step. Every request is one line:
// a word is used up to its first CR or LF.

#include <cstdint>

#include "protocol/host.h"
#include "protocol/request_record.h"
#include "protocol/server_link.h"

namespace lexidor {

class Requests : public RequestRecord {
  public:
    // The word box is read into this many bytes: at most 511 characters of a word are used.
    static constexpr int kWordSize = 512;
    // The line written into the transcript before each definition request, so that every
    // reply starts on a line of its own that a reader can find.
    static constexpr char kReplySeparator[] = "----------\r\n";

    Requests(Host& host, ServerLink& link);

    void Define();
    void Thesaurus();
    void Complete();
    void Endings();

    // 1 from the first DEFINE, COMPLETE or ENDINGS request on; never cleared.
    uint16_t requestSent() const override { return requestSent_; }

  private:
    enum class Lookup { kDictionary, kThesaurus };

    void LookUp(Lookup lookup);
    // Reads the word box into word, up to its first CR or LF; returns false when that leaves
    // it empty.
    bool ReadWord(char (&word)[kWordSize]);
    // Sends the one request line "keyword argument\r\n".
    void Send(const char* keyword, const char* argument);
    // Enters word at the top of the history unless an item already begins with it.
    void RememberWord(const char* word);

    Host& host_;
    ServerLink& link_;
    uint16_t requestSent_ = 0;
};

}  // namespace lexidor
