#pragma once

// A scripted DICT server for the gateway's tests, on a loopback port of the system's choice: it
// greets each connection with its banner, counts every command line it receives, and answers
// each with what the script says for it: a reply and then staying open, closing or resetting
// the connection; nothing at all; a reply held back until the test lets it go; or a reply that
// never ends. It can stop and listen again on the same port, as an upstream that restarts.
// It knows nothing of DICT beyond its banner; the script decides every answer.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/file_descriptor.h"

namespace websterd::test_support {

struct UpstreamAnswer {
    enum class Then { kStayOpen, kClose, kReset, kSilent, kHeld, kEndless };
    std::string bytes;  // sent as they stand (line ends included)
    Then then = Then::kStayOpen;
};

class StandInUpstream {
  public:
    using Script = std::function<UpstreamAnswer(std::string_view line)>;
    static constexpr std::string_view kBanner = "220 stand-in <auth.mime> <1.1@stand-in>\r\n";

    explicit StandInUpstream(Script script, std::string banner = std::string(kBanner));
    ~StandInUpstream();
    StandInUpstream(const StandInUpstream&) = delete;
    StandInUpstream& operator=(const StandInUpstream&) = delete;

    uint16_t Port() const { return port_; }

    // The command lines received so far that begin with prefix (all with an empty one).
    int Count(std::string_view prefix = {}) const;
    bool WaitForCount(std::string_view prefix, int count) const;
    int Accepted() const;

    // Sends the replies held back (kHeld), and those held from now on at once.
    void Release();

    // Closes the listener and every connection; Listen opens the port again.
    void Stop();
    void Listen();

  private:
    void AcceptLoop();
    void Serve(int client);
    enum class Ending { kNone, kClose, kReset };
    // Sends the script's answer to line; says whether and how the connection is to end.
    Ending Answer(int client, const std::string& line);

    Script script_;
    std::string banner_;
    uint16_t port_ = 0;
    base::FileDescriptor listener_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::string> lines_;
    std::vector<int> clients_;
    int accepted_ = 0;
    bool released_ = false;
    bool stopping_ = false;
    std::thread acceptor_;
    std::vector<std::thread> servers_;
};

}  // namespace websterd::test_support
