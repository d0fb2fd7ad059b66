// The databases the service answers from now, replaced whole when they are loaded anew. A
// request answers from the set current when it comes, which the thread that answers it holds
// until its next request after a reload, so a reload drops no connection and cuts no reply, an
// idle connection holds no set, and each thread holds at most one set beside the current one.
// (Taking a count of the set's users for each request made every loop write the same memory:
// a third of the throughput at 16 connections.) A new set is swapped in
// only once everything a request may need has been built, so that the first request after a
// reload costs what any other does. An old set is freed as soon as no request holds it, on a
// thread of its own, never on the event loop whose request let go of it last. It does not load
// anything itself.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "server/databases/databases.h"

namespace websterd {

class CurrentDatabases {
  public:
    explicit CurrentDatabases(std::unique_ptr<const Databases> databases);
    // Frees every set, once no request holds one (the service has stopped).
    ~CurrentDatabases();
    CurrentDatabases(const CurrentDatabases&) = delete;
    CurrentDatabases& operator=(const CurrentDatabases&) = delete;

    // Waits until the new set is built (Databases::WaitUntilBuilt), then publishes it to every
    // request that comes after. The old set serves until then.
    void Replace(std::unique_ptr<const Databases> databases);

    // The set that a request answers from, to be held no longer than the request, and a
    // number that changes with every Replace.
    struct Snapshot {
        std::shared_ptr<const Databases> databases;
        uint64_t generation;
    };
    Snapshot Take() const;

    // The set for a request on this thread, with its generation: held by this thread until it
    // asks again, or lets go of it (LetGoIfReplaced). Reads the current generation only, while
    // the set has not been replaced.
    struct InUse {
        const Databases* databases;
        uint64_t generation;
    };
    InUse ForThisThread() const;

    // Lets go of the set this thread holds, when another has replaced it; for a thread about to
    // wait, so that an old set is not kept alive by a thread with nothing to answer.
    void LetGoIfReplaced() const;

  private:
    // The sets let go of, waiting for the thread that frees them.
    struct Freeing {
        std::mutex mutex;
        std::condition_variable wake;
        std::vector<const Databases*> sets;
        bool stopping = false;
        void Run();
        void Free(const Databases* databases);
    };

    std::shared_ptr<const Databases> Share(std::unique_ptr<const Databases> databases);

    std::shared_ptr<Freeing> freeing_;  // shared with every set's deleter
    std::thread freeingThread_;
    mutable std::mutex mutex_;
    std::shared_ptr<const Databases> databases_;
    std::atomic<uint64_t> generation_{0};
    const uint64_t id_;  // tells this from another that a thread answered from before
};

}  // namespace websterd
