// PollWatcher: one poll(2) over the enabled sockets per turn.

#include "net/poll_watcher.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace wsock {

void PollWatcher::Watch(SOCKET s, std::function<void()> onReadable) {
    // Watching a socket again replaces its callback and enables it, even if it was disabled.
    watches_[s] = WatchEntry{std::move(onReadable), true};
}

void PollWatcher::SetEnabled(SOCKET s, bool enabled) {
    // An unknown socket is ignored; indexing the map would add an entry with an empty callback.
    const auto found = watches_.find(s);
    if (found != watches_.end()) {
        found->second.enabled = enabled;
    }
}

void PollWatcher::Forget(SOCKET s) {
    watches_.erase(s);
}

WaitResult PollWatcher::WaitFor(SOCKET s, Readiness readiness, std::chrono::milliseconds limit) {
    ::pollfd entry{s, static_cast<short>(readiness == Readiness::kReadable ? POLLIN : POLLOUT), 0};
    // The deadline is fixed once, so a wait resumed after EINTR gets only the time left.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // Rounding up keeps 0.4 ms left as 1; truncated to 0, it would time out early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // A negative timeout would make poll wait without limit, so a passed deadline becomes 0,
        // one last check.
        const int ready = ::poll(&entry, 1, static_cast<int>(std::max<int64_t>(left.count(), 0)));
        if (ready == 0) {
            return WaitResult::kTimedOut;
        }
        // A failed poll is left to the socket call after it, which tells its error.
        if (ready > 0 || errno != EINTR) {
            return WaitResult::kReady;
        }
    }
}

bool PollWatcher::RunOnce(int timeoutMs) {
    std::vector<::pollfd> entries;
    for (const auto& [s, watch] : watches_) {
        if (watch.enabled) {
            entries.push_back(::pollfd{s, POLLIN, 0});
        }
    }
    // With nothing enabled, the turn ends at once without waiting out timeoutMs.
    if (entries.empty()) {
        return false;
    }
    int ready;
    while ((ready = ::poll(entries.data(), entries.size(), timeoutMs)) < 0 && errno == EINTR) {
    }
    if (ready <= 0) {
        return false;
    }
    bool ran = false;
    // The loop walks the polled list, not the map, so callbacks may add or erase watches.
    for (const ::pollfd& entry : entries) {
        // Errors and hang-ups set revents unasked, so they run the callback too.
        if (entry.revents == 0) {
            continue;
        }
        // An earlier callback of this turn may have forgotten or disabled this socket.
        const auto found = watches_.find(entry.fd);
        if (found == watches_.end() || !found->second.enabled) {
            continue;
        }
        // The copy keeps the function alive if it forgets or rewatches its own socket while
        // running.
        const std::function<void()> onReadable = found->second.onReadable;
        onReadable();
        ran = true;
    }
    return ran;
}

}  // namespace wsock
