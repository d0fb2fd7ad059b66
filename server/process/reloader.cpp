// Reloader: one thread, one flag for a reload asked for, one for the stop.

#include "server/process/reloader.h"

#include <utility>

namespace websterd {

// The thread is declared last and so starts last, once the mutex, the condition and both flags
// that Run uses exist.
Reloader::Reloader(std::function<void()> reload)
    : reload_(std::move(reload)), thread_([this] { Run(); }) {}

Reloader::~Reloader() {
    Stop();
}

void Reloader::Ask() {
    {
        const std::lock_guard lock(mutex_);
        asked_ = true;
    }
    changed_.notify_one();
}

void Reloader::Stop() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_one();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void Reloader::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return asked_ || stopping_; });
        // Tested before a reload begins, so a stop drops one still waiting.
        if (stopping_) {
            return;
        }
        // Cleared before the lock is released: an Ask during the reload sets it again.
        asked_ = false;
        lock.unlock();
        reload_();
        lock.lock();
    }
}

}  // namespace websterd
