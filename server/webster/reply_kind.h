// The kind of a whole webster reply, by its first word, for the server's counters. It answers
// nothing.
#pragma once

#include <string_view>

#include "server/outcome/request_outcome.h"

namespace websterd {

WebsterReply WebsterReplyOf(std::string_view reply);

}  // namespace websterd
