// The steady clock as of the kernel's last tick, for the time an event loop stamps a turn
// with. Time-outs counted in seconds need nothing finer, and it is read without the cycle
// counter: the full clock, read once a turn, cost about as much of a loop's time as finding
// the kept reply did. It runs at most a tick (a few milliseconds) behind the steady clock and
// is compared with it freely.
#pragma once

#include <chrono>

namespace websterd {

std::chrono::steady_clock::time_point CoarseNow();

}  // namespace websterd
