#pragma once

// A DICT client for the gateway's tests: connects to a loopback port, takes the banner, and
// sends command lines one at a time, returning each whole reply as the bytes that came, cut
// where the reply's final status line ends. Every wait is bounded.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/file_descriptor.h"

namespace websterd::test_support {

class DictConversation {
  public:
    // Connects and reads the banner; Banner() is empty when that failed.
    explicit DictConversation(uint16_t port);

    const std::string& Banner() const { return banner_; }

    // The reply to line (sent with CR LF); what came, cut short, when the server closed or the
    // wait passed first.
    std::string Ask(std::string_view line);

  private:
    std::string ReadReply();

    base::FileDescriptor socket_;
    std::string banner_;
    std::string unread_;  // bytes past the reply last read
};

// Connects to 127.0.0.1:port until the connect succeeds and a banner comes (a server just
// started); false when that has not happened within the limit.
bool WaitForDictServer(uint16_t port);

}  // namespace websterd::test_support
