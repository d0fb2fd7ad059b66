// Counters that one thread writes and any thread reads: an event loop counts its requests and
// connections in them on its request path, and the metrics page sums them when it is asked.
// Only the owning thread adds, so an add is a relaxed load and store of a word the other
// threads never write: no locked instruction and no cache line shared with another writer.
// A reader sees each counter at some recent value, never torn. It knows nothing of what is
// counted.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace websterd {

class LoopCounter {
  public:
    // From the owning thread only.
    void Add(uint64_t count = 1) {
        value_.store(value_.load(std::memory_order_relaxed) + count, std::memory_order_relaxed);
    }
    // From any thread.
    uint64_t Read() const { return value_.load(std::memory_order_relaxed); }

  private:
    std::atomic<uint64_t> value_{0};
};

// Request latencies in fixed buckets, from a few microseconds (a kept reply) to a bounded
// search's worst.
class LatencyHistogram {
  public:
    static constexpr std::array<double, 12> kBoundsSeconds = {0.000005, 0.00001, 0.000025, 0.00005,
                                                              0.0001,   0.00025, 0.0005,   0.001,
                                                              0.0025,   0.005,   0.01,     0.025};

    // From the owning thread only.
    void Record(std::chrono::nanoseconds latency) {
        const double seconds = std::chrono::duration<double>(latency).count();
        size_t bucket = 0;
        while (bucket < kBoundsSeconds.size() && seconds > kBoundsSeconds[bucket]) {
            ++bucket;
        }
        buckets_[bucket].Add();
        nanoseconds_.Add(static_cast<uint64_t>(latency.count()));
    }

    // From any thread: the count in each bucket alone (not cumulative), the last past every
    // bound, and the sum of all latencies.
    uint64_t Bucket(size_t bucket) const { return buckets_[bucket].Read(); }
    double SumSeconds() const { return static_cast<double>(nanoseconds_.Read()) * 1e-9; }

  private:
    std::array<LoopCounter, kBoundsSeconds.size() + 1> buckets_;
    LoopCounter nanoseconds_;
};

}  // namespace websterd
