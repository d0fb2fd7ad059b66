// One database answered by an upstream DICT server: its address, the replies kept from it, and
// the requests being asked of it. A reply is kept for an age limit (a day unless set) within a
// budget of bytes, the oldest let go first; while a command is being asked, every other ask of
// the same command waits for that one request instead of making its own, so that many clients
// asking for one word at once cost the upstream one request. Only answers are kept (2yz
// replies, and the 55x of a word or database not found); failures and 4yz replies are not.
// Beside a kept reply, the forms a protocol made of it can be kept (the bytes a client is
// sent), so that a reply asked again is sent as a local one's kept reply is, not made anew; they
// go with the reply. It does not form commands nor read what a reply means.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "server/upstream/upstream_address.h"
#include "server/upstream/upstream_client.h"

namespace websterd {

struct UpstreamKeeping {
    using Clock = std::chrono::steady_clock;
    std::chrono::seconds maxAge{24 * 60 * 60};
    size_t budgetBytes = 8u << 20;
    // The time as the ages are counted; a test sets its own.
    std::function<Clock::time_point()> now = [] { return Clock::now(); };
};

// Held by shared_ptr: a request on its way keeps the database it was asked of.
class UpstreamDatabase : public std::enable_shared_from_this<UpstreamDatabase> {
  public:
    UpstreamDatabase(UpstreamAddress address, UpstreamClient& client, UpstreamKeeping keeping = {});

    const UpstreamAddress& Address() const { return address_; }

    // The reply kept for command while it is younger than the age limit; null when none is.
    std::shared_ptr<const DictReply> Kept(std::string_view command) const;

    // Appends the form named form of the reply kept for command to out; false, out unchanged,
    // when there is none (or the reply is too old).
    bool AppendKeptForm(std::string_view command, std::string_view form, std::string& out) const;

    // Keeps text as the form named form of reply, while reply is the one kept for command.
    void KeepForm(std::string_view command, std::string_view form,
                  const std::shared_ptr<const DictReply>& reply, std::string text);

    // Calls done once with the reply to command: at once, on this thread, when one is kept;
    // else from the client's thread, when the request asked for it (by this call or by an
    // earlier one still waiting) has its reply or has failed.
    void Ask(const std::string& command, UpstreamDone done);

    // How many requests have been handed to the upstream, for the metrics and the tests.
    uint64_t RequestsAsked() const;
    // How many of them failed (no reply from any host), and whether the last one answered.
    uint64_t RequestsFailed() const { return failed_.load(std::memory_order_relaxed); }
    bool Reachable() const { return reachable_.load(std::memory_order_relaxed); }

    // No longer served (a reload removed it or moved it elsewhere): what it keeps is let go of
    // and nothing more is kept, while the requests on their way are still answered.
    void Retire();

  private:
    using Clock = UpstreamKeeping::Clock;
    struct KeptReply {
        std::shared_ptr<const DictReply> reply;
        Clock::time_point at;
        size_t bytes;
        std::vector<std::pair<std::string, std::string>> forms;  // by name; there are few
    };
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };

    void Answered(const std::string& command, const UpstreamResult& result);
    void Keep(const std::string& command, std::shared_ptr<const DictReply> reply);

    UpstreamAddress address_;
    UpstreamClient& client_;
    UpstreamKeeping keeping_;

    mutable std::shared_mutex keptMutex_;
    std::unordered_map<std::string, KeptReply, TextHash, std::equal_to<>> kept_;
    std::deque<std::pair<std::string, Clock::time_point>> keptOrder_;  // oldest first
    size_t keptBytes_ = 0;
    bool retired_ = false;

    mutable std::mutex askingMutex_;
    std::unordered_map<std::string, std::vector<UpstreamDone>> asking_;
    uint64_t requestsAsked_ = 0;
    std::atomic<uint64_t> failed_{0};
    std::atomic<bool> reachable_{true};  // until a request fails
};

}  // namespace websterd
