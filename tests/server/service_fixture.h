#pragma once

// What the tests of websterd's service share: the real websterd executable started as a child
// process (its stdout and stderr captured), and a plain blocking loopback client with time
// limits on every wait. Neither knows what a request means.

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/file_descriptor.h"
#include "tests/support/scratch_folder.h"

namespace websterd::test_support {

using std::chrono::milliseconds;
constexpr milliseconds kWaitLimit{10000};

// Whether the test takes in what the server writes to stderr, or leaves it in a pipe that
// nobody reads, so that the server's writes to it block once the pipe is full.
enum class StderrReading { kCollected, kNeverRead };

// How a test starts websterd beyond its arguments.
struct Launch {
    // websterd refuses to serve as root without --user: tests that run as root start it with
    // "--user=nobody" put first, unless they check that refusal themselves.
    enum class User { kUnprivilegedWhenRoot, kAsGiven };
    User user = User::kUnprivilegedWhenRoot;
    // Listening sockets handed over the way systemd does: as descriptors 3, 4, ... with
    // LISTEN_FDS and LISTEN_PID set for the new process.
    std::vector<int> handedOverSockets;
    // stderr announced as the journal the way systemd does, by JOURNAL_STREAM naming its
    // device and inode.
    bool stderrAsJournal = false;
    // A test run as root may start websterd as this user instead, to see it as anyone else
    // would; empty starts it as the test runs. That user is given a copy of the executable of
    // its own, since it may not reach the build folder (a checkout only its owner can enter).
    std::string startAs;
    StderrReading stderrReading = StderrReading::kCollected;
    // Another program to start in websterd's place, as a peer (HAProxy); the user is then
    // left as given.
    std::string program;
};

class WebsterdProcess {
  public:
    // The process is killed when the thread that starts it ends, so that a test that dies
    // leaves nothing running; the kernel forgets that once the process changes its user, as
    // websterd started as root does (Launch::User), and the destructor is then the only
    // guard.
    explicit WebsterdProcess(const std::vector<std::string>& arguments, const Launch& launch = {});
    ~WebsterdProcess();  // kills the process if it still runs
    WebsterdProcess(const WebsterdProcess&) = delete;
    WebsterdProcess& operator=(const WebsterdProcess&) = delete;

    // Waits for the "listening on ADDRESS:PORT" line and returns the port, or 0 when the
    // process ended or the limit passed first.
    uint16_t WaitUntilListening(milliseconds limit = kWaitLimit);
    // Waits for a line of stdout that begins with prefix and ends in ":PORT" ("listening for
    // DICT on ADDRESS:PORT") and returns the port, or 0 when the process ended or the limit
    // passed first.
    uint16_t WaitForPortLine(std::string_view prefix, milliseconds limit = kWaitLimit);

    int Pid() const { return pid_; }
    void Signal(int signalNumber) const;
    // The exit status, or nothing when the process did not exit by itself within limit.
    std::optional<int> WaitForExit(milliseconds limit = kWaitLimit);

    std::string Stdout() const;
    std::string Stderr() const;
    bool WaitForStderr(std::string_view text, milliseconds limit = kWaitLimit) const;

  private:
    void CollectOutput(int stdoutPipe, int stderrPipe);

    // What another user runs: the executable copied where everyone may read it.
    std::unique_ptr<lexidor::test_support::ScratchFolder> executableCopy_;
    int pid_ = -1;
    base::FileDescriptor unreadStderr_;  // the pipe's read end, held open and never read
    bool reaped_ = false;
    mutable std::mutex mutex_;
    std::string stdout_;
    std::string stderr_;
    bool outputEnded_ = false;
    std::thread collector_;
};

class TestClient {
  public:
    // Connects to 127.0.0.1:port. A receive buffer size other than 0 is set before connecting.
    explicit TestClient(uint16_t port, int receiveBufferBytes = 0);

    bool Connected() const { return socket_.Valid(); }
    int Socket() const { return socket_.Get(); }

    bool Send(std::string_view bytes);
    // Reads until count end-of-response marks have come; returns everything read, which holds
    // fewer marks when the server closed or the limit passed first.
    std::string ReadReplies(int count, milliseconds limit = kWaitLimit);
    // Reads until the server closes its side; false when the limit passed or the connection
    // was reset first.
    bool ReadUntilClosed(std::string& bytes, milliseconds limit = kWaitLimit);
    void ShutdownWrite();
    void Close();

  private:
    base::FileDescriptor socket_;
};

size_t CountMarks(std::string_view bytes);

}  // namespace websterd::test_support
