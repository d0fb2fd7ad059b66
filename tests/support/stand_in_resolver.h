#pragma once

// Resolvers that stand in for the system's behind the sockets layer (net/sockets_layer.h):
//
// - UnansweringResolver never answers a host lookup until it is let go, as a name server that
//   has gone silent; it tells when a lookup has reached it, and when every copy of its lookup
//   function, the ones a lookup's thread holds included, has gone.
// - ServiceList answers service lookups from a list given, so that a test does not depend on
//   what the system's service list holds.

#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "net/sockets_layer.h"

namespace lexidor::test_support {

class UnansweringResolver {
  public:
    // onAsked runs on the lookup's thread as each lookup reaches the resolver.
    explicit UnansweringResolver(std::function<void()> onAsked = {});
    // Lets every lookup go (they then find nothing), without waiting for them.
    ~UnansweringResolver();
    UnansweringResolver(const UnansweringResolver&) = delete;
    UnansweringResolver& operator=(const UnansweringResolver&) = delete;

    // The host lookup to hand to the sockets layer; it holds a share of this resolver's state.
    std::function<wsock::HostLookup(const std::string& name)> LookUpHost();

    // Blocks until a lookup has reached the resolver.
    void WaitUntilAsked();
    // Lets every lookup, those still to come included, return WSAHOST_NOT_FOUND.
    void LetGo();
    // Blocks until nothing holds the lookup function any more: each lookup's thread has ended
    // with everything it touched. Only after LetGo and once the sockets layer is gone.
    void WaitUntilEveryLookupHasEnded();

  private:
    struct State;
    std::shared_ptr<State> state_;
    std::future<void> stateGone_;
};

// The port of each service name over tcp, in host byte order.
wsock::Resolver WithServices(std::map<std::string, uint16_t> tcpPorts);

}  // namespace lexidor::test_support
