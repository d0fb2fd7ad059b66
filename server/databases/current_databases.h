// The databases the service answers from now, replaced whole when they are loaded anew. A
// request takes the current set and holds it while it is answered, no longer, so a reload drops
// no connection and cuts no reply, and an idle connection holds no set. A new set is swapped in
// only once everything a request may need has been built, so that the first request after a
// reload costs what any other does. An old set is freed as soon as no request holds it, on a
// thread of its own, never on the event loop whose request let go of it last. It does not load
// anything itself.
#pragma once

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
    uint64_t generation_ = 0;
};

}  // namespace websterd
