// WebsterdProcess and TestClient.

#include "tests/server/service_fixture.h"

#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace websterd::test_support {
namespace {

using Clock = std::chrono::steady_clock;

// Clamped at zero because poll takes a negative time-out as "wait for ever". With the deadline
// passed, the caller's poll still looks once without blocking, so bytes already there are taken.
int RemainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<int64_t>(0, left.count()));
}

// The pointers lead into the strings' own buffers, so the vector must outlive them and must not
// grow or change afterwards. The closing null is how exec finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& text : strings) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// In the child between fork and exec, where only async-signal-safe calls are allowed: writes
// "LISTEN_PID=<pid>" into the room made for it beforehand.
void WriteListenPid(char* entry, pid_t pid) {
    // The digits come out lowest first and are copied back in reverse: 4071 is stored as 1, 7, 0,
    // 4 and written as "4071". Nothing here allocates or takes a lock.
    char digits[16];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + pid % 10);
        pid /= 10;
    } while (pid > 0);
    // The room is 16 spaces after the equals sign. The terminator written behind the last digit
    // cuts off the spaces left over.
    char* out = entry + std::strlen("LISTEN_PID=");
    while (count > 0) {
        *out++ = digits[--count];
    }
    *out = '\0';
}

// Copies of the handed-over sockets above the descriptors they are to take in the child, so
// that moving one there cannot overwrite another not yet moved. Closed on exec.
std::vector<int> LiftedCopies(const std::vector<int>& sockets) {
    // The sockets are to become 3, 4, and so on, so copies from 64 up stay clear of them for as
    // many as 61 sockets (3 to 63).
    constexpr int kAboveTheRange = 64;
    std::vector<int> copies;
    for (const int socket : sockets) {
        copies.push_back(::fcntl(socket, F_DUPFD_CLOEXEC, kAboveTheRange));
    }
    return copies;
}

}  // namespace

size_t CountMarks(std::string_view bytes) {
    return std::ranges::count(bytes, '\x80');
}

WebsterdProcess::WebsterdProcess(const std::vector<std::string>& arguments, const Launch& launch) {
    const passwd* startAs = launch.startAs.empty() ? nullptr : ::getpwnam(launch.startAs.c_str());
    if (!launch.startAs.empty() && startAs == nullptr) {
        return;  // never started: the test finds nothing listening and no exit status
    }
    const uid_t uid = startAs == nullptr ? 0 : startAs->pw_uid;
    const gid_t gid = startAs == nullptr ? 0 : startAs->pw_gid;
    int stdoutPipe[2];
    int stderrPipe[2];
    // Close-on-exec keeps these ends out of any other program started meanwhile. A write end held
    // elsewhere would keep the collector from seeing the end of the output.
    if (::pipe2(stdoutPipe, O_CLOEXEC) != 0 || ::pipe2(stderrPipe, O_CLOEXEC) != 0) {
        return;
    }
    const bool websterd = launch.program.empty();
    std::vector<std::string> command{websterd ? std::string(WEBSTERD_EXECUTABLE) : launch.program};
    if (websterd && startAs != nullptr) {
        executableCopy_ = std::make_unique<lexidor::test_support::ScratchFolder>();
        command[0] = executableCopy_->Path("websterd");
        std::error_code failed;
        std::filesystem::copy_file(WEBSTERD_EXECUTABLE, command[0], failed);
        if (failed) {
            return;  // never started, as for an unknown user
        }
    }
    // The user looked at is the test's own, not startAs: a launch by root with startAs set still
    // gets this option unless it asks for kAsGiven.
    if (websterd && launch.user == Launch::User::kUnprivilegedWhenRoot && ::geteuid() == 0) {
        command.push_back("--user=nobody");
    }
    command.insert(command.end(), arguments.begin(), arguments.end());
    // Built before the fork, since the child may not allocate. Nothing may be added to command
    // from here on.
    std::vector<char*> argv = Pointers(command);

    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        environment.emplace_back(*variable);
    }
    if (launch.stderrAsJournal) {
        struct stat status {};
        ::fstat(stderrPipe[1], &status);
        // The device and inode belong to the pipe itself, so they still match once the child has
        // it as descriptor 2.
        environment.push_back("JOURNAL_STREAM=" + std::to_string(status.st_dev) + ":" +
                              std::to_string(status.st_ino));
    }
    const bool handsOver = !launch.handedOverSockets.empty();
    if (handsOver) {
        environment.push_back("LISTEN_FDS=" + std::to_string(launch.handedOverSockets.size()));
        // The pid is known only after the fork, so room is reserved now. This must stay the last
        // entry: the child finds it as environment.back().
        environment.push_back("LISTEN_PID=" + std::string(16, ' '));
    }
    std::vector<char*> envp = Pointers(environment);
    const std::vector<int> handedOver = LiftedCopies(launch.handedOverSockets);

    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
        // The parent may have died before prctl took effect, and then no signal would come.
        // Comparing the parent's pid afterwards catches that case, so the order matters.
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) {
            ::_exit(126);
        }
        ::dup2(stdoutPipe[1], STDOUT_FILENO);
        ::dup2(stderrPipe[1], STDERR_FILENO);
        // dup2 leaves the new descriptor open across exec; the lifted copies close there.
        for (size_t i = 0; i < handedOver.size(); ++i) {
            ::dup2(handedOver[i], 3 + static_cast<int>(i));
        }
        // The groups go first, because after setuid the process no longer has the right to change
        // them.
        if (startAs != nullptr &&
            (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)) {
            ::_exit(126);
        }
        if (handsOver) {
            WriteListenPid(environment.back().data(), ::getpid());
        }
        ::execvpe(argv[0], argv.data(), envp.data());  // a peer is found on the PATH
        ::_exit(127);
    }
    // The parent gives up its lifted copies and both write ends; while it held a write end, the
    // collector would never read an end of file. A failed fork comes here too, with pid_ at -1,
    // and the collector then ends at once.
    for (const int copy : handedOver) {
        ::close(copy);
    }
    ::close(stdoutPipe[1]);
    ::close(stderrPipe[1]);
    int collectedStderr = stderrPipe[0];
    // The read end has to stay open: if it were closed, the server's writes would fail instead of
    // blocking on a full pipe.
    if (launch.stderrReading == StderrReading::kNeverRead) {
        unreadStderr_.Reset(stderrPipe[0]);
        collectedStderr = -1;
    }
    collector_ = std::thread(
        [this, out = stdoutPipe[0], err = collectedStderr] { CollectOutput(out, err); });
}

WebsterdProcess::~WebsterdProcess() {
    // The kill comes before the join, because the collector returns only when the write ends of
    // the pipes it reads are closed. A process already reaped is left alone, as its number may
    // belong to another by now.
    if (pid_ > 0 && !reaped_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (collector_.joinable()) {
        collector_.join();
    }
}

// A pipe given as -1 is not read (poll passes over negative descriptors).
void WebsterdProcess::CollectOutput(int stdoutPipe, int stderrPipe) {
    pollfd pipes[2] = {{stdoutPipe, POLLIN, 0}, {stderrPipe, POLLIN, 0}};
    std::string* targets[2] = {&stdout_, &stderr_};
    int open = stderrPipe >= 0 ? 2 : 1;
    while (open > 0) {
        if (::poll(pipes, 2, -1) < 0 && errno != EINTR) {
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // Any event leads to a read, a hang-up included, so what is still in the pipe is taken
            // before read returns 0.
            if (pipes[i].fd < 0 || pipes[i].revents == 0) {
                continue;
            }
            char bytes[4096];
            const ssize_t got = ::read(pipes[i].fd, bytes, sizeof bytes);
            if (got <= 0) {
                ::close(pipes[i].fd);
                pipes[i].fd = -1;
                --open;
                continue;
            }
            // Locked only for the append, not for poll or read, so Stdout() and Stderr() do not
            // wait on a quiet server.
            const std::lock_guard lock(mutex_);
            targets[i]->append(bytes, static_cast<size_t>(got));
        }
    }
    // Set after the last append: a waiter that sees it under the lock has the whole output before
    // it.
    const std::lock_guard lock(mutex_);
    outputEnded_ = true;
}

// Only the first line of stdout counts. If that line is whole and says something else, the answer
// is 0 at once, without waiting for the limit.
uint16_t WebsterdProcess::WaitUntilListening(milliseconds limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    constexpr std::string_view kPrefix = "listening on ";
    for (;;) {
        {
            const std::lock_guard lock(mutex_);
            const size_t end = stdout_.find('\n');
            if (end != std::string::npos && stdout_.starts_with(kPrefix)) {
                const size_t colon = stdout_.rfind(':', end);
                return static_cast<uint16_t>(std::atoi(stdout_.c_str() + colon + 1));
            }
            if (outputEnded_ || end != std::string::npos) {
                return 0;
            }
        }
        if (Clock::now() >= deadline) {
            return 0;
        }
        std::this_thread::sleep_for(milliseconds(5));
    }
}

uint16_t WebsterdProcess::WaitForPortLine(std::string_view prefix, milliseconds limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    for (;;) {
        {
            const std::lock_guard lock(mutex_);
            // Each try scans from the start, so a line printed before the call is found too. Only
            // lines ended by a newline are looked at, so a port is not read half written.
            for (size_t start = 0, end; (end = stdout_.find('\n', start)) != std::string::npos;
                 start = end + 1) {
                // The view points into stdout_, which the collector may reallocate, so it is good
                // only under the lock.
                const std::string_view line = std::string_view(stdout_).substr(start, end - start);
                if (line.starts_with(prefix)) {
                    return static_cast<uint16_t>(
                        std::atoi(std::string(line.substr(line.rfind(':') + 1)).c_str()));
                }
            }
            if (outputEnded_) {
                return 0;
            }
        }
        if (Clock::now() >= deadline) {
            return 0;
        }
        std::this_thread::sleep_for(milliseconds(5));
    }
}

void WebsterdProcess::Signal(int signalNumber) const {
    // Until it is reaped, an ended process keeps its number, so the signal cannot reach a
    // stranger; after that it could.
    if (pid_ > 0 && !reaped_) {
        ::kill(pid_, signalNumber);
    }
}

// Nothing is also the answer for a process that never started or whose status an earlier call has
// collected. A limit of 0 checks once, which tells whether it still runs.
std::optional<int> WebsterdProcess::WaitForExit(milliseconds limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    while (pid_ > 0 && !reaped_) {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            reaped_ = true;
            if (collector_.joinable()) {
                // Joining here means Stdout() and Stderr() are complete once the status is
                // returned. The limit does not bound this join: a descendant that holds a pipe
                // open delays it.
                collector_.join();
            }
            if (WIFEXITED(status)) {
                return WEXITSTATUS(status);
            }
            return std::nullopt;  // ended by a signal
        }
        if (Clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(milliseconds(5));
    }
    return std::nullopt;
}

std::string WebsterdProcess::Stdout() const {
    const std::lock_guard lock(mutex_);
    return stdout_;
}

std::string WebsterdProcess::Stderr() const {
    const std::lock_guard lock(mutex_);
    return stderr_;
}

// The whole log is searched each time, so text logged before the call counts, even from an earlier
// occurrence. With kNeverRead nothing is collected, and the wait runs to its limit.
bool WebsterdProcess::WaitForStderr(std::string_view text, milliseconds limit) const {
    const Clock::time_point deadline = Clock::now() + limit;
    for (;;) {
        if (Stderr().find(text) != std::string::npos) {
            return true;
        }
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(milliseconds(5));
    }
}

TestClient::TestClient(uint16_t port, int receiveBufferBytes) {
    socket_.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // Set before connect because the receive window's scaling is agreed in the handshake.
    if (receiveBufferBytes != 0) {
        ::setsockopt(socket_.Get(), SOL_SOCKET, SO_RCVBUF, &receiveBufferBytes,
                     sizeof receiveBufferBytes);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket_.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        Close();
    }
}

bool TestClient::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
        // SIGPIPE would end the test program. The socket blocks, so this waits while the server
        // takes nothing.
        const ssize_t sent = ::send(socket_.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

// The limit covers the whole call, not each read. Chunks are not cut at a mark: asked for 1 when
// two replies arrive together, it returns both, and the next call will not see the second.
std::string TestClient::ReadReplies(int count, milliseconds limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    std::string bytes;
    for (size_t marks = 0; marks < static_cast<size_t>(count);) {
        pollfd readable{socket_.Get(), POLLIN, 0};
        if (::poll(&readable, 1, RemainingMs(deadline)) <= 0) {
            break;
        }
        char chunk[65536];
        const ssize_t got = ::recv(socket_.Get(), chunk, sizeof chunk, 0);
        if (got <= 0) {
            break;
        }
        bytes.append(chunk, static_cast<size_t>(got));
        // The mark is a single byte, so it cannot be split between chunks, and counting each chunk
        // by itself misses none.
        marks += CountMarks(std::string_view(chunk, static_cast<size_t>(got)));
    }
    return bytes;
}

// Bytes are appended to what the caller passes in, and those read before a failure stay there.
bool TestClient::ReadUntilClosed(std::string& bytes, milliseconds limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    for (;;) {
        pollfd readable{socket_.Get(), POLLIN, 0};
        if (::poll(&readable, 1, RemainingMs(deadline)) <= 0) {
            return false;
        }
        char chunk[65536];
        const ssize_t got = ::recv(socket_.Get(), chunk, sizeof chunk, 0);
        if (got == 0) {
            return true;
        }
        if (got < 0) {
            return false;
        }
        bytes.append(chunk, static_cast<size_t>(got));
    }
}

void TestClient::ShutdownWrite() {
    ::shutdown(socket_.Get(), SHUT_WR);
}

void TestClient::Close() {
    socket_.Reset();
}

}  // namespace websterd::test_support
