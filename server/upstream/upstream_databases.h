// The upstream databases websterd serves, each under its own name, and the one client that
// reaches them. Made once at start-up from the admin's settings; a reload keeps them (and what
// they have kept), since their state is the upstream's, not a file's.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/upstream/upstream_client.h"
#include "server/upstream/upstream_database.h"

namespace websterd {

class UpstreamDatabases {
  public:
    struct Named {
        std::string name;
        std::shared_ptr<UpstreamDatabase> database;
    };

    // databases: NAME -> address, in the order they are listed.
    UpstreamDatabases(UpstreamSettings settings,
                      const std::vector<std::pair<std::string, UpstreamAddress>>& databases,
                      const UpstreamKeeping& keeping = {});

    const std::vector<Named>& All() const { return databases_; }
    bool Empty() const { return databases_.empty(); }

    // The database of that name, case ignored; null if none.
    const Named* Find(std::string_view name) const;

  private:
    std::unique_ptr<UpstreamClient> client_;
    std::vector<Named> databases_;
};

}  // namespace websterd
