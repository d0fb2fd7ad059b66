// What one event loop counts as it works, written by that loop alone without a lock
// (loop_counter.h) and summed over the loops by whoever renders the metrics: requests by kind
// and reply, their latency, kept replies found and missed, and connections taken in and ended
// by their reason (evictions and time-outs among them). It counts nothing itself.
#pragma once

#include <array>
#include <cstddef>

#include "server/loop/connection.h"
#include "server/metrics/loop_counter.h"
#include "server/webster/request_outcome.h"

namespace websterd {

constexpr size_t kEndReasons = static_cast<size_t>(EndReason::kNotWatched) + 1;

struct LoopCounters {
    // Webster requests by what they asked and how they were answered. A DICT room beside it
    // keeps a table of its own.
    std::array<std::array<LoopCounter, kReplyKinds>, kRequestKinds> websterRequests;
    // Timed only when the metrics are served, since the clock costs every request.
    LatencyHistogram websterLatency;
    LoopCounter keptReplyHits;
    LoopCounter keptReplyMisses;  // DEFINE replies made afresh
    LoopCounter connectionsTaken;
    std::array<LoopCounter, kEndReasons> connectionsEnded;

    void CountRequest(const RequestOutcome& outcome) {
        websterRequests[static_cast<size_t>(outcome.request)][static_cast<size_t>(outcome.reply)]
            .Add();
        if (outcome.keptReply) {
            keptReplyHits.Add();
        } else if (outcome.request == RequestKind::kDefine && outcome.reply != ReplyKind::kError) {
            keptReplyMisses.Add();
        }
    }
};

}  // namespace websterd
