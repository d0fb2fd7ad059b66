// Every open connection of the service, across all its event loops, as far as making room for
// a new one needs: which loop owns it, its peer's address, when it opened and when it last
// completed a request. The table enforces two limits, its own and one per peer address. When a
// new connection would pass either, the table takes out the connection in that scope that has
// waited longest without completing a request, or else the one idle longest, and hands it back
// for its loop to close; so a new client is served rather than refused, and slots cannot be
// hoarded by connections that never ask anything. It closes nothing itself, and it is the only
// state the loops share that changes.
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
        explicit Activity(Clock::time_point opened) : opened_(Ticks(opened)) {}
        void RequestCompleted(Clock::time_point now) {
            lastRequest_.store(Ticks(now), std::memory_order_relaxed);
        }
        // The smaller goes first: those that never completed a request, the longest waiting
        // first; then the others, the one idle longest first.
        std::pair<int, Clock::rep> EvictionRank() const {
            const Clock::rep last = lastRequest_.load(std::memory_order_relaxed);
            return last == kNever ? std::pair(0, opened_) : std::pair(1, last);
        }

      private:
        static constexpr Clock::rep kNever = std::numeric_limits<Clock::rep>::min();
        static Clock::rep Ticks(Clock::time_point time) { return time.time_since_epoch().count(); }
        const Clock::rep opened_;
        std::atomic<Clock::rep> lastRequest_{kNever};
    };

    struct Admitted {
        uint64_t id;  // never used twice, unlike a socket number
        std::shared_ptr<Activity> activity;
    };
    // A connection taken out to make room, for the loop that owns it to close.
    struct Evicted {
        uint64_t id;
        unsigned loop;
        int socket;
    };

    ConnectionTable(unsigned maxConnections, unsigned maxPerPeer)
        : maxConnections_(maxConnections), maxPerPeer_(maxPerPeer) {}

    // Takes in a new connection of the given loop. Those taken out to make room for it are
    // appended to evicted; they count no more from here on.
    Admitted Admit(unsigned loop, int socket, const std::string& peerAddress,
                   Clock::time_point opened, std::vector<Evicted>& evicted);
    // A connection that ended; nothing happens for one already taken out.
    void Remove(uint64_t id);

    size_t Count() const;

  private:
    struct Entry {
        unsigned loop;
        int socket;
        std::string peerAddress;
        std::shared_ptr<Activity> activity;
    };
    using Entries = std::unordered_map<uint64_t, Entry>;

    // The entry of ids (or of the whole table) that goes first.
    uint64_t Choose(const std::vector<uint64_t>& ids) const;
    uint64_t ChooseInTable() const;
    void TakeOut(uint64_t id);

    const unsigned maxConnections_;
    const unsigned maxPerPeer_;
    mutable std::mutex mutex_;
    Entries entries_;
    std::unordered_map<std::string, std::vector<uint64_t>> byPeer_;
    uint64_t nextId_ = 1;
};

}  // namespace websterd
