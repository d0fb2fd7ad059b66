#include "app/termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>

namespace lexidor {
namespace {

constexpr std::array kCaughtSignals{SIGTERM, SIGHUP, SIGINT};

// The pipe's write end, for the handler: a handler reaches nothing but globals.
std::atomic<int> signalPipe{-1};

extern "C" void WriteSignalByte(int /*signal*/) {
    const int savedErrno = errno;
    const int fd = signalPipe.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const char byte = 1;
        // A full pipe already holds a wake-up; nothing is lost by dropping this one.
        [[maybe_unused]] const ssize_t ignored = write(fd, &byte, 1);
    }
    errno = savedErrno;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void()> onSignal)
    : onSignal_(std::move(onSignal)) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;  // then the signals keep their default effect
    }
    readEnd_.Reset(ends[0]);
    writeEnd_.Reset(ends[1]);
    signalPipe.store(writeEnd_.Get());
    notifier_ = std::make_unique<QSocketNotifier>(readEnd_.Get(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &TerminationSignals::Drain);
    struct sigaction action {};
    action.sa_handler = WriteSignalByte;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kCaughtSignals) {
        sigaction(signal, &action, nullptr);
    }
}

TerminationSignals::~TerminationSignals() {
    if (!readEnd_.Valid()) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : kCaughtSignals) {
        sigaction(signal, &action, nullptr);
    }
    signalPipe.store(-1);
}

void TerminationSignals::Drain() {
    char bytes[64];
    while (read(readEnd_.Get(), bytes, sizeof bytes) > 0) {
    }
    onSignal_();
}

}  // namespace lexidor
