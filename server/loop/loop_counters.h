// What one event loop counts as it works, written by that loop alone without a lock
// (loop_counter.h) and summed over the loops by whoever renders the metrics: requests by
// protocol, kind and reply, their latency by protocol, kept replies found and missed, and
// connections taken in and ended by their reason (evictions and time-outs among them). It
// counts nothing itself.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <variant>

#include "server/loop/connection.h"
#include "server/metrics/loop_counter.h"
#include "server/outcome/request_outcome.h"

namespace websterd {

constexpr size_t kEndReasons = static_cast<size_t>(EndReason::kNotWatched) + 1;

struct LoopCounters {
    // Each protocol's requests by what they asked and how they were answered.
    std::array<std::array<LoopCounter, kWebsterReplies>, kWebsterRequests> websterRequests;
    std::array<std::array<LoopCounter, kDictResults>, kDictRequests> dictRequests;
    // By Protocol. Timed only when the metrics are served, since the clock costs every request.
    std::array<LatencyHistogram, kProtocols> latency;
    LoopCounter keptReplyHits;
    LoopCounter keptReplyMisses;  // DEFINE replies made afresh
    LoopCounter connectionsTaken;
    std::array<LoopCounter, kEndReasons> connectionsEnded;

    void CountRequest(const RequestOutcome& outcome) {
        std::visit([this](const auto& answered) { Count(answered); }, outcome);
    }

    void RecordLatency(Protocol protocol, std::chrono::nanoseconds taken) {
        latency[static_cast<size_t>(protocol)].Record(taken);
    }

  private:
    void Count(const WebsterOutcome& outcome) {
        websterRequests[static_cast<size_t>(outcome.request)][static_cast<size_t>(outcome.reply)]
            .Add();
        CountKept(outcome.request == WebsterRequest::kDefine, outcome.keptReply,
                  outcome.reply != WebsterReply::kError);
    }

    void Count(const DictOutcome& outcome) {
        dictRequests[static_cast<size_t>(outcome.request)][static_cast<size_t>(outcome.result)]
            .Add();
        CountKept(outcome.request == DictRequest::kDefine, outcome.keptReply,
                  outcome.result == DictResult::kFound || outcome.result == DictResult::kNoMatch);
    }

    // made: the reply is one that a DEFINE keeps (not an error).
    void CountKept(bool define, bool kept, bool made) {
        if (kept) {
            keptReplyHits.Add();
        } else if (define && made) {
            keptReplyMisses.Add();
        }
    }
};

}  // namespace websterd
