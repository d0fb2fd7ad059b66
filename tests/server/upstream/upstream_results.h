#pragma once

// What the gateway's tests wait for: the results of requests handed to the upstream client,
// which come from its thread, collected until a given number has come.

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

#include "server/upstream/upstream_client.h"

namespace websterd::test_support {

class UpstreamResults {
  public:
    UpstreamDone Collector() {
        return [this](UpstreamResult result) {
            {
                const std::lock_guard lock(mutex_);
                results_.push_back(std::move(result));
            }
            changed_.notify_all();
        };
    }

    // The results, once count have come (at most 30 s, a bound for a broken build only).
    std::vector<UpstreamResult> WaitFor(size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(30), [&] { return results_.size() >= count; });
        return results_;
    }

    size_t Count() {
        const std::lock_guard lock(mutex_);
        return results_.size();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<UpstreamResult> results_;
};

}  // namespace websterd::test_support
