// Every open connection of the service, across all its event loops, as far as making room for
// a new one needs: which loop owns it, its peer's address, its place in the order of accepts
// and when it last completed a request. The table enforces two limits, its own and one per peer
// address. When a new connection would pass either, the table takes out the connection in that
// scope that has waited longest without completing a request, or else the one idle longest, and
// hands it back for its loop to close; so a new client is served rather than refused, and slots
// cannot be hoarded by connections that never ask anything. It closes nothing itself, and it is the
// only state the loops share that changes.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace websterd {

class ConnectionTable {
  public:
    using Clock = std::chrono::steady_clock;

    // What the owning loop records as a connection works, read by whichever loop has to choose.
    class Activity {
      public:
        void RequestCompleted(Clock::time_point now) {
            lastRequest_.store(now.time_since_epoch().count(), std::memory_order_relaxed);
        }
        // The smaller goes first: those that never completed a request, then the others, the
        // one idle longest first. Equal ranks go by accept order.
        std::pair<int, Clock::rep> EvictionRank() const {
            const Clock::rep last = lastRequest_.load(std::memory_order_relaxed);
            return last == kNever ? std::pair(0, Clock::rep{0}) : std::pair(1, last);
        }

      private:
        static constexpr Clock::rep kNever = std::numeric_limits<Clock::rep>::min();
        std::atomic<Clock::rep> lastRequest_{kNever};
    };

    // A connection taken out to make room, for the loop that owns it to close.
    struct Evicted {
        uint64_t sequence;
        unsigned loop;
        int socket;
    };

    ConnectionTable(unsigned maxConnections, unsigned maxPerPeer)
        : maxConnections_(maxConnections), maxPerPeer_(maxPerPeer) {}

    // Takes in a new connection of the given loop, named by its place in the order of accepts
    // across the service (which is never used twice, unlike a socket number). Those taken out
    // to make room for it are appended to evicted; they count no more from here on.
    std::shared_ptr<Activity> Admit(uint64_t sequence, unsigned loop, int socket,
                                    const std::string& peerAddress, std::vector<Evicted>& evicted);
    // A connection that ended; nothing happens for one already taken out.
    void Remove(uint64_t sequence);

    size_t Count() const;

  private:
    struct Entry {
        unsigned loop;
        int socket;
        std::string peerAddress;
        std::shared_ptr<Activity> activity;
    };
    using Entries = std::unordered_map<uint64_t, Entry>;

    // The entry of sequences (or of the whole table) that goes first.
    uint64_t Choose(const std::vector<uint64_t>& sequences) const;
    uint64_t ChooseInTable() const;
    void TakeOut(uint64_t sequence);

    const unsigned maxConnections_;
    const unsigned maxPerPeer_;
    mutable std::mutex mutex_;
    Entries entries_;
    std::unordered_map<std::string, std::vector<uint64_t>> byPeer_;
};

}  // namespace websterd
