// The upstream requests one client request waits for: asked together, their results kept in
// the order asked, and the connection's waker called once the last has come. When every one
// was answered from what is kept, the results are there as soon as Start is called, and the
// request is answered at once, as a local one is.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/loop/protocol_session.h"
#include "server/upstream/upstream_database.h"

namespace websterd {

class PendingAsks : public std::enable_shared_from_this<PendingAsks> {
  public:
    // Call on one made by make_shared, before Start.
    void Ask(UpstreamDatabase& database, const std::string& command);

    // True when every result is in already; else waker is called once they are.
    bool Start(ProtocolSession::Waker waker);

    // Once every result is in.
    const std::vector<UpstreamResult>& Results() const { return results_; }

  private:
    std::mutex mutex_;
    std::vector<UpstreamResult> results_;
    size_t outstanding_ = 0;
    bool started_ = false;
    ProtocolSession::Waker waker_;
};

}  // namespace websterd
