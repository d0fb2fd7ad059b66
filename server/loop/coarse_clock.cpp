// CoarseNow: the monotonic clock the steady clock reads, at its coarse resolution.

#include "server/loop/coarse_clock.h"

#include <ctime>

namespace websterd {

std::chrono::steady_clock::time_point CoarseNow() {
    timespec time{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &time);
    return std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec)));
}

}  // namespace websterd
