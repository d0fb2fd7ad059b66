#pragma once

// A RequestRecord that answers with the value it is given: the requests as they stand before
// their first lookup request (0) or after it (1), for tests of the interpreter that send no
// requests of their own.

#include <cstdint>

#include "protocol/request_record.h"

namespace lexidor {

struct FixedRequestRecord final : RequestRecord {
    uint16_t requestSent() const override { return sent; }

    uint16_t sent = 0;
};

}  // namespace lexidor
