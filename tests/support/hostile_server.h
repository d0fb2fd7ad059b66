#pragma once

// Servers that misbehave on purpose, for the client's bounds and time-outs. Each listens on
// 127.0.0.1 at a port the system picks, for as long as the object lives.
//
// - StreamingServer answers the first request line of each connection with a DEFINITION
//   header and then text lines without end, as fast as the client takes them or at a chosen
//   pace, until the client goes.
// - SlowReader accepts and reads nothing until told to, so that the client's sends fill the
//   socket buffers and stop being taken whole; then it reads and records everything.
// - FullAcceptQueue never accepts, and its accept queue is kept full, so that a connect to it
//   neither succeeds nor fails until the connecting side gives up.
//
// They keep to nothing of the protocol beyond what their hostility needs.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/file_descriptor.h"

namespace lexidor::test_support {

class StreamingServer {
  public:
    // bytesPerSecond 0: as fast as the client reads.
    explicit StreamingServer(size_t bytesPerSecond = 0);
    ~StreamingServer();
    StreamingServer(const StreamingServer&) = delete;
    StreamingServer& operator=(const StreamingServer&) = delete;

    uint16_t Port() const { return port_; }
    size_t BytesSent() const { return bytesSent_; }
    // Whether a client went away after the stream had started, within limit.
    bool WaitForClientGone(std::chrono::milliseconds limit) const;

  private:
    void Serve();
    void Stream(int client);

    const size_t bytesPerSecond_;
    base::FileDescriptor listener_;
    uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<size_t> bytesSent_{0};
    std::atomic<int> clientsGone_{0};
    std::thread thread_;
};

class SlowReader {
  public:
    // receiveBuffer: the accepted socket's receive buffer, kept small so that it fills soon.
    explicit SlowReader(int receiveBuffer = 4096);
    ~SlowReader();
    SlowReader(const SlowReader&) = delete;
    SlowReader& operator=(const SlowReader&) = delete;

    uint16_t Port() const { return port_; }
    // From now on, read and record what arrives, on the connection accepted so far and later.
    void StartReading();
    // Everything received, in order, over all connections; each connection's bytes are
    // followed by "<closed>" once the client has closed it.
    std::string Received() const;
    bool WaitForReceived(const std::string& text, std::chrono::milliseconds limit) const;

  private:
    void Serve();

    base::FileDescriptor listener_;
    int receiveBuffer_;
    uint16_t port_ = 0;
    std::atomic<bool> reading_{false};
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::string received_;
    std::thread thread_;
};

class FullAcceptQueue {
  public:
    FullAcceptQueue();

    uint16_t Port() const { return port_; }

  private:
    base::FileDescriptor listener_;
    uint16_t port_ = 0;
    std::vector<base::FileDescriptor> fillers_;  // connections that sit in the queue
};

}  // namespace lexidor::test_support
