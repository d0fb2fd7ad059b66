// RenderServiceMetrics: one family after another, each summed over the loops.

#include "server/process/service_metrics.h"

#include <array>
#include <numeric>
#include <vector>

#include "server/metrics/exposition.h"

namespace websterd {
namespace {

using Type = Exposition::Type;

// Adds up one counter over the loops: read picks it out of a loop's counters and Sum takes its
// value, so 3, 0 and 4 give 7. The callers' lambdas return auto& to hand over the counter itself,
// not a copy. Loops may go on counting meanwhile, so the sum need not match a single moment.
template <typename Read>
uint64_t Sum(const std::vector<const LoopCounters*>& loops, Read read) {
    uint64_t sum = 0;
    for (const LoopCounters* counters : loops) {
        sum += read(*counters).Read();
    }
    return sum;
}

// A reason as a label value: "idle time-out" is idle_time_out.
std::string ReasonLabel(EndReason reason) {
    // A copy of the text, so the replacing below leaves the original alone.
    std::string label(EndReasonText(reason));
    for (char& c : label) {
        if (c == ' ' || c == '-') {
            c = '_';
        }
    }
    return label;
}

// One protocol's table of requests by kind and reply, a sample for each pair seen.
template <typename Request, typename Reply, size_t kRequests, size_t kReplies>
void RequestSamples(Exposition& out, const std::vector<const LoopCounters*>& loops,
                    Protocol protocol,
                    std::array<std::array<LoopCounter, kReplies>, kRequests> LoopCounters::*table) {
    // The table's two sizes are deduced from the member pointer, while the enum types are named by
    // the caller. The indexes are cast straight to those enums, so their values have to count from
    // 0 in the order of the table.
    for (size_t request = 0; request < kRequests; ++request) {
        for (size_t reply = 0; reply < kReplies; ++reply) {
            const uint64_t count = Sum(
                loops, [&](const LoopCounters& counters) -> auto& {
                    return (counters.*table)[request][reply];
                });
            // Pairs that never occurred are left out, which keeps a mostly empty table short. A
            // pair's series therefore first appears with a count above 0.
            if (count != 0) {
                out.Sample("websterd_requests_total",
                           {{"protocol", Label(protocol)},
                            {"request", Label(static_cast<Request>(request))},
                            {"reply", Label(static_cast<Reply>(reply))}},
                           count);
            }
        }
    }
}

void Requests(Exposition& out, const std::vector<const LoopCounters*>& loops) {
    // Announced once for both protocols: they share the family's name, and the text format wants a
    // family's samples together under one heading.
    out.Family("websterd_requests_total", Type::kCounter,
               "Requests answered, by protocol, request and reply.");
    RequestSamples<WebsterRequest, WebsterReply>(out, loops, Protocol::kWebster,
                                                 &LoopCounters::websterRequests);
    RequestSamples<DictRequest, DictResult>(out, loops, Protocol::kDict,
                                            &LoopCounters::dictRequests);
}

void Latency(Exposition& out, const std::vector<const LoopCounters*>& loops) {
    const auto& bounds = LatencyHistogram::kBoundsSeconds;
    out.Family("websterd_request_duration_seconds", Type::kHistogram,
               "Time to answer a request, from taking it to its reply made.");
    for (const Protocol protocol : {Protocol::kWebster, Protocol::kDict}) {
        // The protocol's enum value is also its place in each loop's latency array.
        const size_t at = static_cast<size_t>(protocol);
        // One more than the bounds, for the requests slower than the last of them: 3 bounds make 4
        // buckets. Each bucket is summed over the loops by its position, which works because they
        // all use the same bounds.
        std::vector<uint64_t> counts(bounds.size() + 1, 0);
        double sum = 0;
        for (const LoopCounters* counters : loops) {
            for (size_t bucket = 0; bucket < counts.size(); ++bucket) {
                counts[bucket] += counters->latency[at].Bucket(bucket);
            }
            sum += counters->latency[at].SumSeconds();
        }
        // Written even when no request was timed, unlike the request pairs above.
        out.Histogram("websterd_request_duration_seconds", {{"protocol", Label(protocol)}},
                      std::vector<double>(bounds.begin(), bounds.end()), counts, sum);
    }
}

void Connections(Exposition& out, const Service& service,
                 const std::vector<const LoopCounters*>& loops) {
    // The open connections come from the loops' own live counts. Subtracting the closed total from
    // the accepted one could give another figure, as those are read at other moments.
    const std::vector<unsigned> perLoop = service.ConnectionsPerLoop();
    out.Family("websterd_connections_open", Type::kGauge, "Connections served now.");
    out.Sample("websterd_connections_open", {},
               static_cast<uint64_t>(std::accumulate(perLoop.begin(), perLoop.end(), 0u)));
    out.Family("websterd_connections_accepted_total", Type::kCounter, "Connections taken in.");
    out.Sample("websterd_connections_accepted_total", {},
               Sum(
                   loops, [](const LoopCounters& counters) -> auto& {
                       return counters.connectionsTaken;
                   }));
    out.Family("websterd_connections_closed_total", Type::kCounter,
               "Connections ended, by reason: evictions (closed_to_make_room) and time-outs "
               "among them.");
    // Every reason gets a sample, even at 0, so that its series exists before the first such
    // ending and the step from 0 to 1 can be seen.
    for (size_t reason = 0; reason < kEndReasons; ++reason) {
        const std::string label = ReasonLabel(static_cast<EndReason>(reason));
        out.Sample("websterd_connections_closed_total", {{"reason", label}},
                   Sum(
                       loops, [&](const LoopCounters& counters) -> auto& {
                           return counters.connectionsEnded[reason];
                       }));
    }
}

void KeptReplies(Exposition& out, const std::vector<const LoopCounters*>& loops,
                 const CurrentDatabases& current) {
    out.Family("websterd_reply_cache_hits_total", Type::kCounter,
               "DEFINE requests answered with a kept reply.");
    out.Sample(
        "websterd_reply_cache_hits_total", {},
        Sum(
            loops, [](const LoopCounters& counters) -> auto& { return counters.keptReplyHits; }));
    out.Family("websterd_reply_cache_bytes", Type::kGauge,
               "What the kept replies of the databases served take from their budget.");
    // Asked of the databases served now, not of the loops' counters, so the figure follows
    // whichever set is current. The snapshot is a temporary that lives until the end of this
    // statement, long enough for the call made through it.
    out.Sample("websterd_reply_cache_bytes", {},
               static_cast<uint64_t>(current.Take().databases->KeptReplyBytes()));
    out.Family("websterd_reply_cache_misses_total", Type::kCounter,
               "DEFINE requests whose reply was made afresh.");
    out.Sample(
        "websterd_reply_cache_misses_total", {},
        Sum(
            loops, [](const LoopCounters& counters) -> auto& { return counters.keptReplyMisses; }));
}

void Process(Exposition& out, const CurrentDatabases& current, const ProcessCounters& process,
             const UpstreamDatabases* upstreams) {
    // Stands in for a missing list of upstream databases, so that the code below needs no further
    // test for null. It is a named variable because remote may refer to it until the function
    // ends.
    const std::vector<UpstreamDatabases::Named> none;
    const auto& remote = upstreams == nullptr ? none : upstreams->All();
    out.Family("websterd_reloads_total", Type::kCounter, "Reloads on SIGHUP, by result.");
    out.Sample("websterd_reloads_total", {{"result", "succeeded"}},
               process.reloadsSucceeded.load(std::memory_order_relaxed));
    out.Sample("websterd_reloads_total", {{"result", "failed"}},
               process.reloadsFailed.load(std::memory_order_relaxed));
    // One snapshot serves both the count and the names, so that a reload in between cannot make
    // the indexes below run over a different set.
    const CurrentDatabases::Snapshot now = current.Take();
    out.Family("websterd_databases_served", Type::kGauge, "Databases served.");
    // Local and upstream databases count alike: 5 local and 2 upstream give 7.
    out.Sample("websterd_databases_served", {},
               static_cast<uint64_t>(now.databases->Count() + remote.size()));
    // A database read from local files is up while it is served; one served from an upstream
    // server is 0 while its last request found no host that answered.
    out.Family("websterd_database_up", Type::kGauge,
               "Whether a database can be answered from, by name and where it is read from.");
    for (size_t database = 0; database < now.databases->Count(); ++database) {
        out.Sample("websterd_database_up",
                   {{"database", now.databases->NameAt(database)}, {"source", "local"}},
                   uint64_t{1});
    }
    for (const auto& named : remote) {
        out.Sample("websterd_database_up", {{"database", named.name}, {"source", "upstream"}},
                   uint64_t{named.database->Reachable() ? 1u : 0u});
    }
    // Without upstream databases the two families below are left out altogether, headings
    // included.
    if (remote.empty()) {
        return;
    }
    out.Family("websterd_upstream_requests_total", Type::kCounter,
               "Requests sent to the DICT server of an upstream database (one for all who ask "
               "the same at once), by database.");
    // The failures get a loop of their own further down, since putting both samples in one loop
    // would mix the two families.
    for (const auto& named : remote) {
        out.Sample("websterd_upstream_requests_total", {{"database", named.name}},
                   named.database->RequestsAsked());
    }
    out.Family("websterd_upstream_failures_total", Type::kCounter,
               "Requests to an upstream database that no host of it answered, by database.");
    for (const auto& named : remote) {
        out.Sample("websterd_upstream_failures_total", {{"database", named.name}},
                   named.database->RequestsFailed());
    }
}

}  // namespace

std::string RenderServiceMetrics(const Service& service, const ServiceOptions& options,
                                 const CurrentDatabases& databases, const ProcessCounters& process,
                                 const UpstreamDatabases* upstreams) {
    // Fetched once for all the families. The pointers belong to the service, which has to outlive
    // this call.
    const std::vector<const LoopCounters*> loops = service.Counters();
    Exposition out;
    Requests(out, loops);
    // The service's constructor passes its loops the same condition, so the latency family appears
    // only when they were told that metrics are wanted. The other families do not depend on it.
    if (options.metrics) {
        Latency(out, loops);
    }
    Connections(out, service, loops);
    KeptReplies(out, loops, databases);
    Process(out, databases, process, upstreams);
    return out.Text();
}

}  // namespace websterd
