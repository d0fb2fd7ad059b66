#pragma once

// A ServerLink for tests: it records the request texts it is handed and the closes, answers
// SendRequest with a result the test chooses, and, when given a RecordingHost, also writes
// both into that host's event log so that they stand in order among the window operations.
// Optional hooks let a test act out what a real connection would do at that moment (write
// its close message, say). Nothing here touches a socket.

#include <functional>
#include <string>
#include <vector>

#include "protocol/server_link.h"
#include "tests/support/recording_host.h"

namespace lexidor {

class RecordingServerLink : public ServerLink {
  public:
    RecordingServerLink() = default;
    explicit RecordingServerLink(RecordingHost& sharedLog) : log_(&sharedLog) {}

    void CloseServer() override {
        ++closeCount;
        if (log_ != nullptr) {
            log_->Record(HostEventKind::kCloseServer);
        }
        if (onCloseServer) {
            onCloseServer();
        }
    }

    int SendRequest(const char* text) override {
        requests.emplace_back(text);
        if (log_ != nullptr) {
            log_->Record(HostEventKind::kSendRequest, text);
        }
        if (onSendRequest) {
            onSendRequest(text);
        }
        return sendResult;
    }

    std::vector<std::string> requests;  // every text handed to SendRequest, in order
    int closeCount = 0;
    int sendResult = 1;  // what SendRequest answers

    std::function<void()> onCloseServer;
    std::function<void(const char* text)> onSendRequest;

  private:
    RecordingHost* log_ = nullptr;
};

}  // namespace lexidor
