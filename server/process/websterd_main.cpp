// websterd: takes or binds its listening sockets, gives up root, loads the databases, says
// where it listens, and serves until SIGINT or SIGTERM, loading the databases anew on SIGHUP;
// then drains the connections, and stops at once on a second stop signal or at the drain's
// time-out.

#include <malloc.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "server/catalogue/catalogue.h"
#include "server/databases/current_databases.h"
#include "server/databases/databases.h"
#include "server/log/service_log.h"
#include "server/loop/service_listener.h"
#include "server/metrics/metrics_server.h"
#include "server/process/options.h"
#include "server/process/privileges.h"
#include "server/process/reloader.h"
#include "server/process/service.h"
#include "server/process/service_metrics.h"
#include "server/process/service_signals.h"
#include "server/process/socket_activation.h"
#include "server/upstream/upstream_address.h"
#include "server/upstream/upstream_databases.h"

namespace {

// Exit statuses: a start that fails, and a command line that makes no sense.
constexpr int kCannotStart = 1;
constexpr int kBadCommandLine = 2;

// Loading makes large buffers that live only until the tables are built. With a fixed threshold
// each of them is mapped on its own and given back when freed; left to itself, the allocator
// raises the threshold after the first such buffer and keeps the later ones in its heap for the
// rest of the run.
constexpr int kLargeBuffer = 256 * 1024;

// How long the last lines may take to reach stderr before the program ends without them.
constexpr std::chrono::milliseconds kLastLogLines{500};

int Fail(const std::string& error, int status = kCannotStart) {
    websterd::Log(websterd::LogPriority::kError, error);
    websterd::FlushLog(kLastLogLines);
    return status;
}

void LogSkippedLines(const websterd::Databases& databases) {
    for (const std::string& note : databases.SkippedLineNotes()) {
        websterd::Log(websterd::LogPriority::kWarning, note);
    }
}

using websterd::UpstreamIndexes;
using websterd::UpstreamList;

// What upstream DICT servers answer: the databases, and the webster indexes that name them.
struct Upstreams {
    UpstreamList databases;
    UpstreamIndexes indexes;
};

// Takes the databases that upstream DICT servers answer (a dict:// address for a path) out of
// plan into upstreams, and each webster index the admin made that names one into upstreams
// whole; plan keeps every index with its local databases alone, or not at all when it has none.
// False, with error, for an address that cannot be read.
bool TakeUpstreams(websterd::DatabasePlan& plan, Upstreams& upstreams, std::string& error) {
    std::vector<websterd::DatabasePlan::Database> local;
    for (auto& database : plan.databases) {
        if (!websterd::IsUpstreamAddress(database.basePath)) {
            local.push_back(std::move(database));
            continue;
        }
        std::string why;
        auto address = websterd::ParseUpstreamAddress(database.basePath, why);
        if (!address) {
            error = "database " + database.name + ": " + database.basePath + ": " + why;
            return false;
        }
        upstreams.databases.emplace_back(database.name, std::move(*address));
    }
    plan.databases = std::move(local);
    const auto upstream = [&](const std::string& name) {
        return std::ranges::any_of(upstreams.databases,
                                   [&](const auto& named) { return named.first == name; });
    };
    // A default index keeps to local databases: no word goes to an upstream that the admin did
    // not put in the index.
    for (auto& index : plan.indexes) {
        if (index.named && std::ranges::any_of(index.databases, upstream)) {
            upstreams.indexes.push_back({index.name, index.databases});
            std::erase_if(index.databases, upstream);
        }
    }
    std::erase_if(plan.indexes, [](const auto& index) { return index.databases.empty(); });
    return true;
}

// At the start and at every reload alike: the configuration file is read and the installed
// databases are looked for each time, so that one installed since is served; the upstream
// databases named go into upstreams.
std::unique_ptr<const websterd::Databases> LoadDatabases(const websterd::ServiceOptions& options,
                                                         std::string& error, Upstreams& upstreams) {
    websterd::DatabasePlan plan;
    std::vector<std::string> notes;
    if (!websterd::PlanDatabases({options.databases, options.indexes},
                                 {options.configurationFile, options.configurationFileGiven,
                                  options.databaseFolder, options.orderFile},
                                 plan, notes, error)) {
        return nullptr;
    }
    upstreams = {};
    if (!TakeUpstreams(plan, upstreams, error)) {
        return nullptr;
    }
    std::unique_ptr<websterd::Databases> loaded =
        websterd::Databases::Load(plan, error, notes, options.replyCacheBytes);
    for (const std::string& note : notes) {
        websterd::Log(websterd::LogPriority::kWarning, note);
    }
    if (loaded) {
        LogSkippedLines(*loaded);
        loaded->ReportProblemsTo(
            [](const std::string& line) { websterd::Log(websterd::LogPriority::kWarning, line); });
        if (loaded->All().empty() && upstreams.databases.empty()) {
            websterd::Log(websterd::LogPriority::kWarning,
                          plan.databases.empty()
                              ? "no databases found in " + options.databaseFolder + ": serving none"
                              : "no database could be loaded: serving none");
        }
    }
    return loaded;
}

// Says where each upstream database of names is answered, and what that means for privacy.
void LogUpstreams(const UpstreamList& upstreams, const std::vector<std::string>& names) {
    for (const auto& [name, address] : upstreams) {
        if (std::ranges::find(names, name) == names.end()) {
            continue;
        }
        std::string hosts;
        for (const auto& host : address.hosts) {
            hosts += (hosts.empty() ? "" : ",") + websterd::HostText(host);
        }
        websterd::Log("database " + name + ": " + address.database + " of the DICT server " +
                      hosts + "; every word looked up in it is sent there");
    }
}

// Loads the databases anew while the old ones keep serving; only a complete new set, with all
// that is built after loading, replaces them. The upstream databases are replaced first, so
// that a session taking the new local set with its next request takes the new upstream set
// with it.
void Reload(const websterd::ServiceOptions& options, websterd::CurrentDatabases& databases,
            websterd::UpstreamDatabases& upstreams, websterd::Service& service,
            websterd::ProcessCounters& counters) {
    std::string error;
    Upstreams named;
    std::unique_ptr<const websterd::Databases> reloaded = LoadDatabases(options, error, named);
    if (!reloaded) {
        counters.reloadsFailed.fetch_add(1, std::memory_order_relaxed);
        websterd::Log(
            websterd::LogPriority::kError,
            "reload on SIGHUP failed, still serving the databases loaded before: " + error);
        return;
    }
    LogUpstreams(named.databases, upstreams.Replace(named.databases, std::move(named.indexes)));
    databases.Replace(std::move(reloaded));
    service.WakeLoops();  // a loop that waits lets go of the old set now, not at its next request
    counters.reloadsSucceeded.fetch_add(1, std::memory_order_relaxed);
    websterd::Log("reloaded the databases on SIGHUP");
}

// The sockets systemd handed over, or else our own bound as the options say: webster's, and
// DICT's when a DICT port is given.
bool OpenListeners(const websterd::ServiceOptions& options, websterd::Listeners& listeners,
                   websterd::Listeners& dictListeners, std::string& error) {
    const unsigned loops = websterd::EventLoopCount(options.threads);
    switch (websterd::TakeActivatedListeners(loops, listeners, dictListeners, error)) {
        case websterd::Activation::kTaken:
            return true;
        case websterd::Activation::kFailed:
            return false;
        case websterd::Activation::kNone:
            break;
    }
    if (!websterd::ListenOn(options.listenAddress, options.port, loops, listeners, error)) {
        return false;
    }
    if (options.dictPort && !websterd::ListenOn(options.listenAddress, *options.dictPort, loops,
                                                dictListeners, error)) {
        error = "DICT: " + error;
        return false;
    }
    return true;
}

std::string SignalName(int number) {
    return std::string("SIG") + sigabbrev_np(number);
}

// Serves, reloading on every SIGHUP, until a stop signal; returns its number.
int ServeUntilStopSignal(const websterd::ServiceSignals& signals, websterd::Reloader& reloader) {
    for (;;) {
        const websterd::ServiceSignals::Taken taken = signals.Wait();
        if (taken.stopSignal != 0) {
            return taken.stopSignal;
        }
        if (taken.reload) {
            reloader.Ask();
        }
    }
}

// Until every connection has been closed in order, a second stop signal, or the time-out;
// reloads asked for meanwhile are not made.
void Drain(websterd::Service& service, const websterd::ServiceSignals& signals,
           std::chrono::milliseconds timeout) {
    const auto deadline = websterd::ServiceSignals::Clock::now() + timeout;
    for (;;) {
        const websterd::ServiceSignals::Taken taken = signals.Wait(service.EndedEvent(), deadline);
        if (taken.event) {
            return;
        }
        if (taken.stopSignal != 0) {
            websterd::Log(SignalName(taken.stopSignal) + " while draining: stopping at once");
            return;
        }
        if (taken.timedOut) {
            websterd::Log(websterd::LogPriority::kWarning,
                          "the drain time-out has passed: the connections left are cut");
            return;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    websterd::BlockServiceSignals();
    mallopt(M_MMAP_THRESHOLD, kLargeBuffer);

    websterd::ServiceOptions options;
    std::string error;
    switch (
        websterd::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        case websterd::ParseResult::kShowHelp:
            std::fputs(websterd::UsageText().c_str(), stdout);
            return 0;
        case websterd::ParseResult::kShowVersion:
            std::fputs(websterd::VersionText().c_str(), stdout);
            return 0;
        case websterd::ParseResult::kError:
            return Fail(error + " (see --help)", kBadCommandLine);
        case websterd::ParseResult::kRun:
            break;
    }

    for (const std::string& notice : options.notices) {
        websterd::Log(websterd::LogPriority::kWarning, notice);
    }
    // Root is needed at most for the port: it is given up before a database file is read.
    websterd::Listeners listeners;
    websterd::Listeners dictListeners;
    if (!OpenListeners(options, listeners, dictListeners, error) ||
        !websterd::SettleUser(options.user, error)) {
        return Fail(error);
    }
    // Before the loading starts threads of its own.
    websterd::ReserveServiceDescriptors(
        options.maxConnections,
        static_cast<unsigned>(std::max(listeners.sockets.size(), dictListeners.sockets.size())));
    Upstreams named;
    std::unique_ptr<const websterd::Databases> loaded = LoadDatabases(options, error, named);
    if (!loaded) {
        return Fail(error);
    }
    websterd::UpstreamSettings upstreamSettings;
    upstreamSettings.connectTimeout =
        options.upstreamConnectTimeout.value_or(options.upstreamTimeout);
    upstreamSettings.firstLineTimeout =
        options.upstreamFirstLineTimeout.value_or(options.upstreamTimeout);
    upstreamSettings.wholeReplyTimeout =
        options.upstreamReplyTimeout.value_or(options.upstreamTimeout);
    upstreamSettings.backOff = options.upstreamBackOff;
    websterd::UpstreamKeeping keeping;
    keeping.maxAge = options.upstreamMaxAge;
    websterd::UpstreamDatabases upstreams(upstreamSettings, {}, keeping);
    LogUpstreams(named.databases, upstreams.Replace(named.databases, std::move(named.indexes)));
    websterd::CurrentDatabases databases(std::move(loaded));
    std::optional<websterd::ServiceSignals> signals = websterd::ServiceSignals::Open(error);
    if (!signals) {
        return Fail(error);
    }
    const std::unique_ptr<websterd::Service> service = websterd::Service::Create(
        options, std::move(listeners), std::move(dictListeners), databases, error, &upstreams);
    if (!service) {
        return Fail(error);
    }
    websterd::ProcessCounters counters;
    std::unique_ptr<websterd::MetricsServer> metrics;
    if (options.metrics) {
        metrics = websterd::MetricsServer::Start(
            options.metrics->address, options.metrics->port,
            [&] {
                return websterd::RenderServiceMetrics(*service, options, databases, counters,
                                                      &upstreams);
            },
            error);
        if (!metrics) {
            return Fail(error);
        }
    }
    service->Start();
    for (const std::string& address : service->Addresses()) {
        std::printf("listening on %s\n", address.c_str());
    }
    for (const std::string& address : service->DictAddresses()) {
        std::printf("listening for DICT on %s\n", address.c_str());
    }
    if (metrics) {
        std::printf("metrics on %s\n", metrics->Address().c_str());
    }
    std::fflush(stdout);

    websterd::Reloader reloader([&] { Reload(options, databases, upstreams, *service, counters); });
    const int stopSignal = ServeUntilStopSignal(*signals, reloader);
    // The listeners close first, so that new connections go elsewhere at once; a reload
    // still running ends before the process does.
    service->Drain();
    websterd::Log("stopping on " + SignalName(stopSignal) + ": draining the connections");
    reloader.Stop();
    Drain(*service, *signals, options.drainTimeout);
    service->Stop();
    const websterd::Service::DrainFigures figures = service->Figures();
    websterd::Log("stopped: " + std::to_string(figures.drained) + " connections drained, " +
                  std::to_string(figures.cut) + " cut");
    websterd::FlushLog(kLastLogLines);
    return 0;
}
