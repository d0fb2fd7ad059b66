#pragma once

// A SocketWatcher driven by poll(2), for tests and tools that run without a window system:
// the caller turns the loop by hand with RunOnce, on its own thread, and the read callbacks
// run inside that call. A wait for a socket simply blocks the thread; nothing is cancelled, and
// there is nothing to answer between waits.

#include <functional>
#include <map>

#include "net/socket_watcher.h"

namespace wsock {

class PollWatcher : public SocketWatcher {
  public:
    void Watch(SOCKET s, std::function<void()> onReadable) override;
    void SetEnabled(SOCKET s, bool enabled) override;
    void Forget(SOCKET s) override;
    WaitResult WaitFor(SOCKET s, Readiness readiness, std::chrono::milliseconds limit) override;
    WaitResult AnswerMeanwhile() override { return WaitResult::kReady; }

    // Waits up to timeoutMs (-1: without limit) for an enabled socket to become readable and
    // runs the callback of each that is. Returns whether any callback ran. With no enabled
    // socket it returns false at once.
    bool RunOnce(int timeoutMs);

    bool IsWatching(SOCKET s) const { return watches_.contains(s); }

  private:
    struct WatchEntry {
        std::function<void()> onReadable;
        bool enabled;
    };
    std::map<SOCKET, WatchEntry> watches_;
};

}  // namespace wsock
