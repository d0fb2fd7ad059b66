// ServiceSignals: the signal mask, the signalfd and the wait on it.

#include "server/process/service_signals.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace websterd {
namespace {

// Turns SIGINT, SIGTERM and SIGHUP into something a thread can poll for. Blocking has to come
// first: an unblocked signal would take its default action and end the process instead of staying
// pending for the signalfd. Open builds the descriptor from the same set that was blocked, and
// Wait polls it beside one other descriptor, then empties it through TakePending.
sigset_t ServiceSignalSet() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    return signals;
}

// poll's time-out for a deadline: rounded up, so that the wait never ends before it.
int PollTimeout(std::optional<ServiceSignals::Clock::time_point> deadline) {
    if (!deadline) {
        return -1;
    }
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(*deadline - ServiceSignals::Clock::now());
    // A deadline already past gives 0, one look without waiting; a negative number would make poll
    // wait for ever. 0.3 ms left gives 1.
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

}  // namespace

void BlockServiceSignals() {
    const sigset_t signals = ServiceSignalSet();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

std::optional<ServiceSignals> ServiceSignals::Open(std::string& error) {
    const sigset_t signals = ServiceSignalSet();
    // Non-blocking, because TakePending reads until nothing is left and its last read would
    // otherwise hang.
    base::FileDescriptor descriptor(::signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK));
    if (!descriptor.Valid()) {
        error = std::string("cannot watch for signals: ") + std::strerror(errno);
        return std::nullopt;
    }
    return ServiceSignals(std::move(descriptor));
}

ServiceSignals::Taken ServiceSignals::Wait(int otherEvent,
                                           std::optional<Clock::time_point> deadline) const {
    Taken taken;
    std::array<pollfd, 2> watched{{{signals_.Get(), POLLIN, 0}, {otherEvent, POLLIN, 0}}};
    for (;;) {
        // The time-out is worked out again after each EINTR, so interruptions do not push the
        // deadline back.
        const int ready = ::poll(watched.data(), otherEvent >= 0 ? 2 : 1, PollTimeout(deadline));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready == 0) {
            taken.timedOut = true;
            return taken;
        }
        break;
    }
    TakePending(taken);
    // Set independently of the signals, so one result can carry both.
    taken.event = otherEvent >= 0 && (watched[1].revents & POLLIN) != 0;
    return taken;
}

// One read takes every signal pending, whatever its number, so a stop is seen even when a
// SIGHUP waits beside it.
void ServiceSignals::TakePending(Taken& taken) const {
    std::array<signalfd_siginfo, 8> infos;
    for (;;) {
        const ssize_t read = ::read(signals_.Get(), infos.data(), sizeof infos);
        if (read <= 0) {
            return;
        }
        for (size_t i = 0; i < static_cast<size_t>(read) / sizeof infos[0]; ++i) {
            const int number = static_cast<int>(infos[i].ssi_signo);
            if (number == SIGHUP) {
                taken.reload = true;
            } else if (taken.stopSignal == 0) {
                // The first stop signal read is kept; a SIGINT and a SIGTERM taken together count
                // as one stop.
                taken.stopSignal = number;
            }
        }
    }
}

}  // namespace websterd
