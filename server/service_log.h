// websterd's log: one line per event on stderr, each written in a single call, so that the
// lines of several event loops never interleave.
#pragma once

#include <string_view>

namespace websterd {

void Log(std::string_view line);

}  // namespace websterd
