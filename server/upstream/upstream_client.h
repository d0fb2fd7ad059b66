// The gateway's connections to DICT servers elsewhere, on one thread of their own, so that no
// event loop ever waits for an upstream: a request is handed over with what to call when its
// reply (or its failure) is known, and that call comes from this thread.
//
// Each host gets a small pool of persistent connections; a connection sends CLIENT once, after
// the banner, and then pipelines the requests given to it, whose replies come back in order.
// Each request is bounded in time (the connect, the first line of its reply, the whole reply)
// and each reply in size (dict_reply_reader.h). A host whose connect fails, or that fails
// several replies in a row, is skipped for a back-off period, so that a dead upstream costs one
// connect time-out per period, not one per request; a request whose host fails is tried on the
// next host of its list, and fails with the last cause when none is left. A connection found
// closed when a request is sent on it (an upstream's idle time-out) is replaced without a
// failure. Host names are looked up on this thread.
//
// It knows nothing of what the commands mean, and keeps no replies (upstream_database.h does).
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/file_descriptor.h"
#include "server/upstream/dict_reply_reader.h"
#include "server/upstream/upstream_address.h"

namespace websterd {

struct UpstreamSettings {
    std::chrono::milliseconds connectTimeout{3000};
    std::chrono::milliseconds firstLineTimeout{5000};
    std::chrono::milliseconds wholeReplyTimeout{10000};
    std::chrono::milliseconds backOff{30000};
    // Replies failed in a row (not connects: one of those is enough) before a host is skipped.
    int failuresBeforeBackOff = 3;
    size_t connectionsPerHost = 2;
    size_t pipelineDepth = 32;  // requests sent on a connection before their replies came
    DictReplyLimits replyLimits;
    std::string clientText = "websterd";  // what CLIENT says
};

struct UpstreamResult {
    std::shared_ptr<const DictReply> reply;  // null when the request failed
    std::string failure;                     // then why, naming the host: "HOST:PORT: ..."
};

using UpstreamDone = std::function<void(UpstreamResult)>;

class UpstreamClient {
  public:
    explicit UpstreamClient(UpstreamSettings settings = {});
    // Stops the thread; the requests not yet answered fail ("websterd is stopping").
    ~UpstreamClient();
    UpstreamClient(const UpstreamClient&) = delete;
    UpstreamClient& operator=(const UpstreamClient&) = delete;

    // From any thread. command: one DICT command line, without its line end. done is called
    // once, from this client's thread, and should return soon (hand the result on).
    void Ask(std::vector<UpstreamHost> hosts, std::string command, UpstreamDone done);

    const UpstreamSettings& Settings() const { return settings_; }

  private:
    struct Request;
    class Worker;

    void Run();

    UpstreamSettings settings_;
    base::FileDescriptor wake_;  // an eventfd: a request has come, or the client stops
    std::mutex mutex_;
    std::vector<Request> incoming_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace websterd
