// websterd's log: one line per event on stderr, each written in a single call, so that the
// lines of several event loops never interleave. Each line carries its priority when stderr
// is the journal (log_priority.h).
#pragma once

#include <string_view>

#include "server/log_priority.h"

namespace websterd {

void Log(LogPriority priority, std::string_view line);
inline void Log(std::string_view line) {
    Log(LogPriority::kInfo, line);
}

}  // namespace websterd
