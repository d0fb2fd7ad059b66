// websterd's service: one event loop per thread over the shared, read-only databases, each on
// the listening sockets it is given, webster's and DICT's. It does not parse options, bind sockets,
// load databases or handle signals; the program's main does those and tells the service when to
// drain and when to stop.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/file_descriptor.h"
#include "server/loop/service_event_loop.h"
#include "server/loop/service_listener.h"
#include "server/process/options.h"
#include "server/process/protocol_sessions.h"

namespace websterd {

// How many event loops options.threads asks for: that many, or one per core for 0.
unsigned EventLoopCount(unsigned threads);

// Makes room for the connections the options allow and the loops' own descriptors
// (reserve_descriptors.h): call it before any thread starts. Says so in the log when the hard limit
// keeps the room smaller.
void ReserveServiceDescriptors(unsigned maxConnections, unsigned loops);

class Service {
  public:
    // Readies one loop per listening socket, webster's and DICT's side by side (DICT's may be
    // none). On failure returns null and says why in error.
    static std::unique_ptr<Service> Create(const ServiceOptions& options, Listeners listeners,
                                           Listeners dictListeners,
                                           const CurrentDatabases& databases, std::string& error,
                                           const UpstreamDatabases* upstreams = nullptr);
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;
    ~Service();

    // Where the service listens for webster and for DICT, each "ADDRESS:PORT" with the real
    // port.
    const std::vector<std::string>& Addresses() const { return addresses_; }
    const std::vector<std::string>& DictAddresses() const { return dictAddresses_; }

    // How many connections each loop serves, in the order of the listeners.
    std::vector<unsigned> ConnectionsPerLoop() const;
    // What each loop has counted, in the same order; read from any thread at any time.
    std::vector<const LoopCounters*> Counters() const;

    // Starts the loops; connections are accepted from here on.
    void Start();
    // From any thread: asks every loop to close its listener and end once each of its
    // connections has been closed in order (service_event_loop.h). Returns at once.
    void Drain();
    // An eventfd that turns readable once every loop has ended, for the caller to wait on.
    int EndedEvent() const { return endedEvent_.Get(); }
    // Asks every loop to close its connections and end, and waits until they have.
    void Stop();
    // From any thread: wakes every loop once, so that none keeps a replaced set of databases
    // while it waits for work.
    void WakeLoops();

    // Once stopped: the connections that ended while the service drained, and those cut in
    // the middle of a request at the stop.
    struct DrainFigures {
        uint64_t drained = 0;
        uint64_t cut = 0;
    };
    DrainFigures Figures() const;

  private:
    struct Events {
        base::FileDescriptor stop;
        base::FileDescriptor drain;
        base::FileDescriptor ended;
    };
    Service(const ServiceOptions& options, const CurrentDatabases& databases,
            const UpstreamDatabases* upstreams, Events events);

    base::FileDescriptor stopEvent_;
    base::FileDescriptor drainEvent_;
    base::FileDescriptor endedEvent_;
    std::atomic<unsigned> running_{0};
    ConnectionTable connections_;
    WebsterSessions webster_;
    DictSessions dict_;
    ServiceShared shared_;
    std::vector<std::string> addresses_;
    std::vector<std::string> dictAddresses_;
    std::vector<std::unique_ptr<EventLoop>> loops_;
    std::vector<std::thread> threads_;
};

}  // namespace websterd
