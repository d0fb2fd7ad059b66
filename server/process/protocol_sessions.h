// The webster and DICT sessions in the shape the loops take (protocol_session.h): a maker for
// each listener, so that a connection speaks the protocol of the socket it came in on. The
// DICT maker numbers its connections, so that each banner's message id is one of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "server/dict/dict_session.h"
#include "server/loop/protocol_session.h"
#include "server/upstream/upstream_databases.h"

namespace websterd {

// Each maker puts the gateway (server/gateway/) in front of its sessions when it is given the
// upstream databases, even while there are none, since a reload may add some; a gateway with
// none passes each request straight on.
class WebsterSessions final : public SessionMaker {
  public:
    explicit WebsterSessions(const UpstreamDatabases* upstreams = nullptr)
        : upstreams_(upstreams) {}

    size_t MaxRequestLength() const override;
    std::unique_ptr<ProtocolSession> Open(const Databases& databases,
                                          std::string& greeting) const override;

  private:
    const UpstreamDatabases* upstreams_;
};

class DictSessions final : public SessionMaker {
  public:
    explicit DictSessions(DictServerIdentity identity, const UpstreamDatabases* upstreams = nullptr)
        : identity_(std::move(identity)), upstreams_(upstreams) {}

    size_t MaxRequestLength() const override;
    std::unique_ptr<ProtocolSession> Open(const Databases& databases,
                                          std::string& greeting) const override;

  private:
    DictServerIdentity identity_;
    const UpstreamDatabases* upstreams_;
    mutable std::atomic<uint64_t> opened_{0};
};

// This server's identity for DICT banners: the host's name (with the characters a message id
// may not hold replaced), "websterd VERSION", and the process number and start time.
DictServerIdentity ThisDictServer(std::string_view version);

}  // namespace websterd
