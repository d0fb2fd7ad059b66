// CurrentDatabases: the set and its generation changed and read together under one lock, and
// the thread that frees the sets no request holds any more.

#include "server/databases/current_databases.h"

#include <utility>

namespace websterd {

namespace {

std::atomic<uint64_t> currentDatabasesMade{0};

// What this thread answered its last request from.
struct ThreadHold {
    uint64_t owner = 0;
    uint64_t generation = 0;
    std::shared_ptr<const Databases> databases;
};
thread_local ThreadHold threadHold;

}  // namespace

CurrentDatabases::CurrentDatabases(std::unique_ptr<const Databases> databases)
    : freeing_(std::make_shared<Freeing>()),
      freeingThread_([freeing = freeing_] { freeing->Run(); }),
      databases_(Share(std::move(databases))),
      id_(currentDatabasesMade.fetch_add(1, std::memory_order_relaxed) + 1) {}

CurrentDatabases::~CurrentDatabases() {
    databases_.reset();
    {
        const std::lock_guard lock(freeing_->mutex);
        freeing_->stopping = true;
    }
    freeing_->wake.notify_one();
    freeingThread_.join();
}

void CurrentDatabases::Freeing::Run() {
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return stopping || !sets.empty(); });
        std::vector<const Databases*> taken = std::exchange(sets, {});
        const bool stop = stopping;
        lock.unlock();
        for (const Databases* databases : taken) {
            delete databases;  // may take milliseconds: its tables, its text, its kept replies
        }
        if (stop) {
            return;
        }
        lock.lock();
    }
}

void CurrentDatabases::Freeing::Free(const Databases* databases) {
    {
        const std::lock_guard lock(mutex);
        if (!stopping) {
            sets.push_back(databases);
            wake.notify_one();
            return;
        }
    }
    delete databases;  // let go of after the freeing thread ended
}

std::shared_ptr<const Databases> CurrentDatabases::Share(
    std::unique_ptr<const Databases> databases) {
    return std::shared_ptr<const Databases>(
        databases.release(),
        [freeing = freeing_](const Databases* released) { freeing->Free(released); });
}

void CurrentDatabases::Replace(std::unique_ptr<const Databases> databases) {
    databases->WaitUntilBuilt();
    std::shared_ptr<const Databases> shared = Share(std::move(databases));
    const std::lock_guard lock(mutex_);
    // The old set goes to the freeing thread when its last request lets go of it: here, if
    // none holds it now.
    std::swap(databases_, shared);
    generation_.fetch_add(1, std::memory_order_release);
}

CurrentDatabases::Snapshot CurrentDatabases::Take() const {
    const std::lock_guard lock(mutex_);
    return {databases_, generation_.load(std::memory_order_relaxed)};
}

CurrentDatabases::InUse CurrentDatabases::ForThisThread() const {
    ThreadHold& hold = threadHold;
    if (hold.owner != id_ || hold.generation != generation_.load(std::memory_order_acquire)) {
        Snapshot now = Take();
        hold = {id_, now.generation, std::move(now.databases)};  // the old set let go of here
    }
    return {hold.databases.get(), hold.generation};
}

void CurrentDatabases::LetGoIfReplaced() const {
    ThreadHold& hold = threadHold;
    if (hold.owner == id_ && hold.generation != generation_.load(std::memory_order_acquire)) {
        hold = {};
    }
}

}  // namespace websterd
