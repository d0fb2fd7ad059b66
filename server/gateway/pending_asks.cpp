/*
 * Sends commands to upstream databases and collects the results in the order asked, whichever
 * arrives first.
 */
#include "server/gateway/pending_asks.h"

#include <utility>

namespace websterd {

void PendingAsks::Ask(UpstreamDatabase& database, const std::string& command) {
    size_t place;
    {
        const std::lock_guard lock(mutex_);
        place = results_.size();
        results_.emplace_back();
        ++outstanding_;
    }
    // The callback shares ownership, so a late result still finds this object. The lock is already
    // released, in case the callback runs at once.
    database.Ask(command, [self = shared_from_this(), place](UpstreamResult result) {
        ProtocolSession::Waker wake;
        {
            const std::lock_guard lock(self->mutex_);
            self->results_[place] = std::move(result);
            // Before Start the last result wakes nobody; Start then finds none outstanding and
            // returns true.
            if (--self->outstanding_ == 0 && self->started_) {
                wake = std::move(self->waker_);
            }
        }
        if (wake) {
            wake();
        }
    });
}

bool PendingAsks::Start(ProtocolSession::Waker waker) {
    const std::lock_guard lock(mutex_);
    started_ = true;
    if (outstanding_ == 0) {
        return true;
    }
    waker_ = std::move(waker);
    return false;
}

}  // namespace websterd
