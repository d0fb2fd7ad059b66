// CurrentDatabases: the set and its generation changed and read together, under one lock.

#include "server/databases/current_databases.h"

namespace websterd {

void CurrentDatabases::Replace(std::shared_ptr<const Databases> databases) {
    std::shared_ptr<const Databases> replaced;
    {
        const std::lock_guard lock(mutex_);
        replaced = std::exchange(databases_, std::move(databases));
        generation_.fetch_add(1, std::memory_order_release);
    }
    // Should no connection hold the old set, it is freed here, outside the lock.
}

CurrentDatabases::Snapshot CurrentDatabases::Take() const {
    const std::lock_guard lock(mutex_);
    return {databases_, generation_.load(std::memory_order_relaxed)};
}

}  // namespace websterd
