// How many threads a large piece of loading work is spread over: one for each so many bytes,
// no more than a given number and no more than the machine has cores. A small file is read on
// one thread, since starting others would cost more than it saves.
#pragma once

#include <algorithm>
#include <cstddef>
#include <thread>

namespace websterd {

inline size_t ThreadsFor(size_t bytes, size_t bytesEach, size_t mostThreads) {
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp(bytes / bytesEach, size_t{1}, std::min(mostThreads, cores));
}

}  // namespace websterd
