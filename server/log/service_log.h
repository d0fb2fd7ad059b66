// websterd's log: one line per event on stderr, each carrying its priority when stderr is the
// journal (log_priority.h). Log never blocks its caller, whatever stderr is connected to: lines
// go into a bounded queue that one writer thread empties, so that a stderr nobody reads stalls
// only that thread, never an event loop. When the queue is full a line is dropped and counted,
// and the count is logged once there is room again. Lines reach stderr whole and in the order
// they were logged.
#pragma once

#include <chrono>
#include <cstddef>
#include <string_view>

#include "server/log/log_priority.h"

namespace websterd {

// Lines the queue holds before further ones are dropped.
inline constexpr size_t kLogQueueLines = 4096;

void Log(LogPriority priority, std::string_view line);
inline void Log(std::string_view line) {
    Log(LogPriority::kInfo, line);
}

// Waits until every line logged so far has been written, or until the limit passes: the end
// of the program must not hang on a stderr that nobody reads. True when all were written.
bool FlushLog(std::chrono::milliseconds limit);

}  // namespace websterd
