// The databases the service answers from now, replaced whole when they are loaded anew. Every
// connection holds the set it answers from and takes the current one between two requests, so
// a reload drops no connection and cuts no reply; an old set lives on until its last
// connection has moved on. It does not load anything itself.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

#include "server/databases/databases.h"

namespace websterd {

class CurrentDatabases {
  public:
    explicit CurrentDatabases(std::shared_ptr<const Databases> databases)
        : databases_(std::move(databases)) {}
    CurrentDatabases(const CurrentDatabases&) = delete;
    CurrentDatabases& operator=(const CurrentDatabases&) = delete;

    // Publishes a new set to every connection.
    void Replace(std::shared_ptr<const Databases> databases);

    // Changes with every Replace; read before each request, so only an atomic load.
    uint64_t Generation() const { return generation_.load(std::memory_order_acquire); }

    struct Snapshot {
        std::shared_ptr<const Databases> databases;
        uint64_t generation;
    };
    Snapshot Take() const;

  private:
    mutable std::mutex mutex_;
    std::shared_ptr<const Databases> databases_;
    std::atomic<uint64_t> generation_{0};
};

}  // namespace websterd
