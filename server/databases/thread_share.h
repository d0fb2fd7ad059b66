// Spreading a large piece of loading work over a few threads: how many (one for each so many
// bytes, no more than a given number and no more than the machine has cores; a small file is
// read on one thread, since starting others would cost more than it saves), and running the
// parts side by side.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

namespace websterd {

inline size_t ThreadsFor(size_t bytes, size_t bytesEach, size_t mostThreads) {
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp(bytes / bytesEach, size_t{1}, std::min(mostThreads, cores));
}

// Runs work(0) .. work(count - 1), each but the first on a thread of its own, the first on this
// one, and returns when all are done. A part whose thread cannot be started is done here.
template <typename Work>
void RunSideBySide(size_t count, const Work& work) {
    std::vector<std::thread> threads;
    threads.reserve(count);
    for (size_t part = 1; part < count; ++part) {
        try {
            threads.emplace_back(std::cref(work), part);
        } catch (const std::system_error&) {
            work(part);
        }
    }
    work(0);
    for (std::thread& thread : threads) {
        thread.join();
    }
}

}  // namespace websterd
