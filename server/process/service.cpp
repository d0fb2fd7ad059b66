// Service: descriptors, loops and their threads.

#include "server/process/service.h"

#include <sys/eventfd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "server/log/service_log.h"
#include "server/process/reserve_descriptors.h"

namespace websterd {
namespace {

// Each connection takes one descriptor. Each loop has its listeners (one for each protocol),
// its epoll descriptor and its event; the service's three events, the database files and the
// standard streams need a few more.
constexpr rlim_t kDescriptorsPerLoop = 4;
constexpr rlim_t kSpareDescriptors = 64;

// Adds one to an eventfd's counter, which takes exactly eight bytes. The result can be ignored:
// the events are non-blocking, and a counter too full to add to is readable already.
void Notify(int event) {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(event, &one, sizeof one);
}

}  // namespace

void ReserveServiceDescriptors(unsigned maxConnections, unsigned loops) {
    // With 1000 connections and 4 loops this asks for 1000 + 4 * 4 + 64 = 1080 descriptors.
    const rlim_t wanted = maxConnections + kDescriptorsPerLoop * loops + kSpareDescriptors;
    const rlim_t reached = ReserveDescriptors(wanted);
    if (reached < wanted) {
        Log(LogPriority::kWarning, "the descriptor limit " + std::to_string(reached) +
                                       " is below what --max-connections " +
                                       std::to_string(maxConnections) +
                                       " needs; connections beyond it wait");
    }
}

unsigned EventLoopCount(unsigned threads) {
    if (threads != 0) {
        return threads;
    }
    // The library may answer 0 when it cannot tell, and the service needs at least one loop.
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : cores;
}

// Members are made in the order the class declares them, so shared_ has to stay declared after the
// events and the connection table it is built from.
Service::Service(const ServiceOptions& options, const CurrentDatabases& databases,
                 const UpstreamDatabases* upstreams, Events events)
    : stopEvent_(std::move(events.stop)),
      drainEvent_(std::move(events.drain)),
      endedEvent_(std::move(events.ended)),
      connections_(options.maxConnections, options.maxConnectionsPerPeer),
      webster_(upstreams),
      dict_(ThisDictServer(WEBSTERD_VERSION), upstreams),
      shared_{databases,        options.idleTimeout, connections_,
              stopEvent_.Get(), drainEvent_.Get(),   options.metrics.has_value()} {}

// Destroying a thread that was not joined ends the program, so the loops are stopped here even if
// the caller never did it.
Service::~Service() {
    Stop();
}

std::unique_ptr<Service> Service::Create(const ServiceOptions& options, Listeners listeners,
                                         Listeners dictListeners, const CurrentDatabases& databases,
                                         std::string& error, const UpstreamDatabases* upstreams) {
    Events events;
    for (base::FileDescriptor* event : {&events.stop, &events.drain, &events.ended}) {
        event->Reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
        if (!event->Valid()) {
            error = std::string("cannot create the service's events: ") + std::strerror(errno);
            return nullptr;
        }
    }
    // The constructor is private, which std::make_unique could not reach.
    std::unique_ptr<Service> service(new Service(options, databases, upstreams, std::move(events)));
    service->addresses_ = std::move(listeners.addresses);
    service->dictAddresses_ = std::move(dictListeners.addresses);
    // The longer list decides. With 4 webster and 2 DICT sockets, loops 0 and 1 listen for both
    // protocols, loops 2 and 3 for webster alone.
    const size_t loopCount = std::max(listeners.sockets.size(), dictListeners.sockets.size());
    for (size_t number = 0; number < loopCount; ++number) {
        std::vector<LoopListener> loopListeners;
        if (number < listeners.sockets.size()) {
            loopListeners.push_back({std::move(listeners.sockets[number]), &service->webster_});
        }
        if (number < dictListeners.sockets.size()) {
            loopListeners.push_back({std::move(dictListeners.sockets[number]), &service->dict_});
        }
        std::unique_ptr<EventLoop> loop = EventLoop::Create(
            service->shared_, static_cast<unsigned>(number), std::move(loopListeners), error);
        // No thread runs yet, so returning simply destroys the service along with the loops made
        // so far.
        if (!loop) {
            return nullptr;
        }
        // A plain pointer beside the owning one in loops_. It stays good when that vector grows,
        // since the loop itself does not move.
        service->shared_.loops.push_back(loop.get());
        service->loops_.push_back(std::move(loop));
    }
    return service;
}

std::vector<unsigned> Service::ConnectionsPerLoop() const {
    std::vector<unsigned> counts;
    for (const std::unique_ptr<EventLoop>& loop : loops_) {
        counts.push_back(loop->ConnectionCount());
    }
    return counts;
}

// The pointers lead into the loops and are good only as long as the service lives.
std::vector<const LoopCounters*> Service::Counters() const {
    std::vector<const LoopCounters*> counters;
    for (const std::unique_ptr<EventLoop>& loop : loops_) {
        counters.push_back(&loop->Counters());
    }
    return counters;
}

void Service::Start() {
    // Set in full before the first thread starts; otherwise a loop that ended early could bring
    // the count to zero while others were still to come.
    running_.store(static_cast<unsigned>(loops_.size()), std::memory_order_relaxed);
    for (const std::unique_ptr<EventLoop>& loop : loops_) {
        threads_.emplace_back([this, loop = loop.get()] {
            loop->Run();
            // The value before the subtraction comes back: three loops see 3, 2 and 1 as they end,
            // and the one that sees 1 is the last and signals.
            if (running_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
                Notify(endedEvent_.Get());
            }
        });
    }
}

// Only signals. The caller learns that the loops have ended from EndedEvent, and still calls Stop
// to join their threads.
void Service::Drain() {
    Notify(drainEvent_.Get());
}

void Service::WakeLoops() {
    for (const std::unique_ptr<EventLoop>& loop : loops_) {
        loop->Wake();
    }
}

void Service::Stop() {
    // The flag is seen between any two requests; the event wakes the loops that wait.
    shared_.stopping.store(true, std::memory_order_relaxed);
    Notify(stopEvent_.Get());
    for (std::thread& thread : threads_) {
        thread.join();
    }
    // Leaves nothing to join the second time, when the destructor calls Stop after the caller has.
    threads_.clear();
}

// Stop has joined the threads by the time this is called, so the counts no longer change while
// they are added up.
Service::DrainFigures Service::Figures() const {
    DrainFigures figures;
    for (const std::unique_ptr<EventLoop>& loop : loops_) {
        figures.drained += loop->DrainedCount();
        figures.cut += loop->CutCount();
    }
    return figures;
}

}  // namespace websterd
