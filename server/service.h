// websterd's service: the listening sockets and one event loop per thread over the shared,
// read-only databases. It does not parse options, load databases or handle signals; the
// program's main does those and tells the service when to stop.
#pragma once

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/options.h"
#include "server/service_event_loop.h"
#include "server/service_fd.h"

namespace websterd {

class Service {
  public:
    // Binds the listening sockets and readies the loops (options.threads of them, or one per
    // core). On failure returns null and says why in error.
    static std::unique_ptr<Service> Listen(const ServiceOptions& options,
                                           const Databases& databases, std::string& error);
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;
    ~Service();

    // Where the service listens, "ADDRESS:PORT" with the real port.
    const std::string& Address() const { return address_; }

    // Starts the loops; connections are accepted from here on.
    void Start();
    // Asks every loop to close its connections and end, and waits until they have.
    void Stop();

  private:
    Service(const ServiceOptions& options, const Databases& databases, ScopedFd stopEvent);

    ScopedFd stopEvent_;
    ServiceShared shared_;
    std::string address_;
    std::vector<std::unique_ptr<EventLoop>> loops_;
    std::vector<std::thread> threads_;
};

}  // namespace websterd
