// The upstream databases websterd serves, each under its own name, and the one client that
// reaches them. Made at start-up from the admin's settings and replaced at every reload: a
// database whose name and address stay as they were is kept, with what it has kept, since its
// state is the upstream's, not a file's; one added is made, one removed or moved elsewhere is
// let go of. A session holds the set it answers from (Current) until it is rebound after a
// reload, so a request on its way finishes on the database it was asked of.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/upstream/upstream_client.h"
#include "server/upstream/upstream_database.h"

namespace websterd {

// NAME -> address, in the order they are listed.
using UpstreamList = std::vector<std::pair<std::string, UpstreamAddress>>;

// A webster index that names upstream databases, beside local ones or not: every database it
// names, in the order they are asked.
struct UpstreamIndex {
    std::string name;
    std::vector<std::string> databases;
};
using UpstreamIndexes = std::vector<UpstreamIndex>;

class UpstreamDatabases {
  public:
    struct Named {
        std::string name;
        std::shared_ptr<UpstreamDatabase> database;
    };

    // The databases served between two reloads, and the indexes that name them.
    class Set {
      public:
        const std::vector<Named>& All() const { return databases_; }
        bool Empty() const { return databases_.empty(); }
        // The database of that name, case ignored; null if none.
        const Named* Find(std::string_view name) const;
        // The index of that name, case ignored; null if none names an upstream database.
        const UpstreamIndex* FindIndex(std::string_view name) const;

      private:
        friend class UpstreamDatabases;
        std::vector<Named> databases_;
        UpstreamIndexes indexes_;
    };

    UpstreamDatabases(UpstreamSettings settings, const UpstreamList& databases,
                      const UpstreamKeeping& keeping = {}, UpstreamIndexes indexes = {});
    UpstreamDatabases(const UpstreamDatabases&) = delete;
    UpstreamDatabases& operator=(const UpstreamDatabases&) = delete;

    // The set served now, from any thread; to be held while it is answered from.
    std::shared_ptr<const Set> Current() const;

    // Serves databases from here on. Returns the names of those made anew (added, or at an
    // address of their own now), for the log.
    std::vector<std::string> Replace(const UpstreamList& databases, UpstreamIndexes indexes = {});

    // A copy of the current set's databases, for a reader now and then (the metrics page).
    std::vector<Named> All() const { return Current()->All(); }

  private:
    std::unique_ptr<UpstreamClient> client_;
    UpstreamKeeping keeping_;
    mutable std::mutex mutex_;
    std::shared_ptr<const Set> current_;
};

}  // namespace websterd
