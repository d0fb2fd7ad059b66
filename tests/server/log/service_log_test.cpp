// The log's queue: with stderr a pipe that nobody reads, logging goes on without blocking,
// lines beyond the queue are dropped, and every line is either written or counted as dropped.

#include "server/log/service_log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "base/file_descriptor.h"

namespace websterd {
namespace {

using std::chrono::milliseconds;

constexpr std::string_view kLastLine = "websterd: after the drops\n";

// Points stderr at a small pipe for the life of the object; the test decides when the pipe is
// read.
class StderrPipe {
  public:
    StderrPipe() {
        int ends[2] = {-1, -1};
        EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        readEnd_.Reset(ends[0]);
        const base::FileDescriptor writeEnd(ends[1]);
        ::fcntl(writeEnd.Get(), F_SETPIPE_SZ, 4096);
        saved_.Reset(::dup(STDERR_FILENO));
        ::dup2(writeEnd.Get(), STDERR_FILENO);
    }
    ~StderrPipe() { ::dup2(saved_.Get(), STDERR_FILENO); }

    // Reads until the text ends in last, or nothing has come for a while.
    std::string ReadUntil(std::string_view last) {
        std::string text;
        char bytes[65536];
        while (!text.ends_with(last)) {
            pollfd readable{readEnd_.Get(), POLLIN, 0};
            if (::poll(&readable, 1, 10000) <= 0) {
                break;
            }
            const ssize_t got = ::read(readEnd_.Get(), bytes, sizeof bytes);
            if (got <= 0) {
                break;
            }
            text.append(bytes, static_cast<size_t>(got));
        }
        return text;
    }

  private:
    base::FileDescriptor readEnd_;
    base::FileDescriptor saved_;  // stderr as it was
};

TEST(ServiceLogTest, FullStderrDropsLinesAndCountsEveryOne) {
    constexpr int kLogged = 3 * static_cast<int>(kLogQueueLines);
    StderrPipe pipe;
    // With nobody reading, the writer stops at the first full pipe; logging must not.
    for (int i = 0; i < kLogged; ++i) {
        Log("line " + std::to_string(i));
    }
    EXPECT_FALSE(FlushLog(milliseconds(50)));

    std::string text;
    std::thread reader([&] { text = pipe.ReadUntil(kLastLine); });
    EXPECT_TRUE(FlushLog(milliseconds(10000)));
    // Once the queue has room, lines are taken again.
    Log("after the drops");
    EXPECT_TRUE(FlushLog(milliseconds(10000)));
    reader.join();

    int written = 0;
    long dropped = 0;
    int previous = -1;
    bool inOrder = true;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        ASSERT_NE(end, std::string::npos) << "a line written in part";
        const std::string_view line = std::string_view(text).substr(at, end - at);
        at = end + 1;
        constexpr std::string_view kLine = "websterd: line ";
        if (line.starts_with(kLine)) {
            const int number = std::atoi(line.substr(kLine.size()).data());
            inOrder = inOrder && number > previous;
            previous = number;
            ++written;
        } else if (line.ends_with(" log lines dropped (stderr did not keep up)")) {
            dropped += std::atol(line.substr(std::string_view("websterd: ").size()).data());
        } else {
            EXPECT_EQ(std::string(line) + "\n", kLastLine);
        }
    }
    EXPECT_TRUE(inOrder);
    EXPECT_GT(dropped, 0);
    EXPECT_EQ(written + dropped, kLogged);
    EXPECT_TRUE(text.ends_with(kLastLine));
}

}  // namespace
}  // namespace websterd
