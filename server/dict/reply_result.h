// The class of a whole DICT reply, by the status code it opens with, for the server's counters.
// It answers nothing.
#pragma once

#include <string_view>

#include "server/outcome/request_outcome.h"

namespace websterd {

DictResult DictResultOf(std::string_view reply);

}  // namespace websterd
