#pragma once

// What the response interpreter reads of the requests: whether a lookup request has gone out.
// The requests implement it and keep the flag; the interpreter only asks, so that neither holds
// a reference into the other's fields. Tests answer it with the value they need.

#include <cstdint>

namespace lexidor {

class RequestRecord {
  public:
    virtual ~RequestRecord() = default;

    // 1 from the first DEFINE, COMPLETE or ENDINGS request on, 0 before.
    virtual uint16_t requestSent() const = 0;
};

}  // namespace lexidor
