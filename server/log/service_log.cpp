// Log: a bounded queue of lines and the one thread that writes them to stderr.

#include "server/log/service_log.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace websterd {
namespace {

std::string DroppedNotice(uint64_t dropped, LogDestination destination) {
    return LogText(LogPriority::kWarning,
                   std::to_string(dropped) + " log lines dropped (stderr did not keep up)",
                   destination);
}

// Writes all of text, unless stderr fails for good; a log that cannot be written is lost,
// since there is nowhere else to report it.
void WriteAll(std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        text.remove_prefix(static_cast<size_t>(written));
    }
}

class LogQueue {
  public:
    LogQueue() {
        // The writer must never take a signal meant for the program's main thread (a stop
        // signal handled by sigwait would otherwise end the process at once).
        sigset_t all;
        sigset_t previous;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &previous);
        std::thread([this] { WriteForever(); }).detach();
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }

    void Add(LogPriority priority, std::string_view line) {
        std::string text = LogText(priority, line, destination_);
        {
            const std::lock_guard lock(mutex_);
            if (lines_.size() >= kLogQueueLines) {
                ++dropped_;
                return;
            }
            if (dropped_ != 0) {
                lines_.push_back(DroppedNotice(dropped_, destination_));
                dropped_ = 0;
            }
            lines_.push_back(std::move(text));
        }
        waiting_.notify_one();
    }

    bool Flush(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        return written_.wait_for(lock, limit,
                                 [this] { return lines_.empty() && dropped_ == 0 && !writing_; });
    }

  private:
    void WriteForever() {
        std::string batch;
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                writing_ = false;
                written_.notify_all();
                waiting_.wait(lock, [this] { return !lines_.empty() || dropped_ != 0; });
                batch.clear();
                for (const std::string& line : lines_) {
                    batch += line;
                }
                lines_.clear();
                // Lines were dropped after everything queued so far; nothing came since.
                if (dropped_ != 0) {
                    batch += DroppedNotice(dropped_, destination_);
                    dropped_ = 0;
                }
                writing_ = true;
            }
            WriteAll(batch);
        }
    }

    // Where stderr leads is settled by how the process was started; asked once.
    const LogDestination destination_ = DestinationOf(STDERR_FILENO, ::getenv("JOURNAL_STREAM"));
    std::mutex mutex_;
    std::condition_variable waiting_;
    std::condition_variable written_;
    std::deque<std::string> lines_;
    uint64_t dropped_ = 0;
    bool writing_ = false;
};

// Never destroyed: the writer may still be blocked on stderr while the program exits.
LogQueue& TheQueue() {
    static LogQueue* const queue = new LogQueue();
    return *queue;
}

}  // namespace

void Log(LogPriority priority, std::string_view line) {
    TheQueue().Add(priority, line);
}

bool FlushLog(std::chrono::milliseconds limit) {
    return TheQueue().Flush(limit);
}

}  // namespace websterd
