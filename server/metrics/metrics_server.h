// A minimal HTTP/1.0 and 1.1 responder for the metrics page, on a thread and a socket of its
// own, apart from the event loops: "GET /metrics" is answered with the text the render
// function makes, in the Prometheus text format; any other path is 404, any other method 405,
// and anything else 400. Each connection gets one reply and is closed. Written to stay safe
// before a hostile client: a request is held to kMaxRequestBytes and must be complete within
// kRequestTime of the connect, at most kMaxClients are served at once (a new one closes the
// oldest), and nothing blocks. It does not know what the metrics are.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "base/file_descriptor.h"

namespace websterd {

class MetricsServer {
  public:
    static constexpr size_t kMaxRequestBytes = 8192;
    static constexpr std::chrono::seconds kRequestTime{5};
    static constexpr size_t kMaxClients = 16;

    // Called on the server's thread for every page asked for.
    using Render = std::function<std::string()>;

    // Binds address (numeric, IPv4 or IPv6) and port (0: a free one) and starts answering. On
    // failure returns null and says why in error.
    static std::unique_ptr<MetricsServer> Start(const std::string& address, uint16_t port,
                                                Render render, std::string& error);
    ~MetricsServer();  // stops and waits for the thread
    MetricsServer(const MetricsServer&) = delete;
    MetricsServer& operator=(const MetricsServer&) = delete;

    // "ADDRESS:PORT" with the real port.
    const std::string& Address() const { return address_; }

  private:
    MetricsServer(base::FileDescriptor listener, base::FileDescriptor stop, Render render,
                  std::string address);
    void Run();

    base::FileDescriptor listener_;
    base::FileDescriptor stop_;
    const Render render_;
    const std::string address_;
    std::thread thread_;
};

// The reply to one whole request head (request line and header lines, up to and including the
// blank line), as sent: status line, headers and body. For the tests and the server alike.
std::string MetricsReply(std::string_view requestHead, const MetricsServer::Render& render);

}  // namespace websterd
