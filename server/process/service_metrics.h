// The metrics page of websterd: what the loops counted (service.h), summed, and what the
// process knows (reloads, the databases served), in the Prometheus text format
// (exposition.h). It reads; it counts nothing on the request path.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "server/databases/current_databases.h"
#include "server/process/options.h"
#include "server/process/service.h"
#include "server/upstream/upstream_databases.h"

namespace websterd {

// Counted by the process outside the loops.
struct ProcessCounters {
    std::atomic<uint64_t> reloadsSucceeded{0};
    std::atomic<uint64_t> reloadsFailed{0};
};

// upstreams: the databases answered by DICT servers elsewhere, if any.
std::string RenderServiceMetrics(const Service& service, const ServiceOptions& options,
                                 const CurrentDatabases& databases, const ProcessCounters& process,
                                 const UpstreamDatabases* upstreams = nullptr);

}  // namespace websterd
