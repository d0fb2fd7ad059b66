// The signals websterd serves by: SIGINT and SIGTERM to stop, SIGHUP to load the databases
// anew. They are blocked in every thread and read from a signalfd, so that the main thread
// waits for them beside other events and takes every signal pending at once: a stop that
// comes with a reload is never held behind it. SIGPIPE is ignored, since a client gone away
// must not end the process. It does not act on a signal; main does.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "base/file_descriptor.h"

namespace websterd {

// Call before any thread starts, so that every thread inherits the mask.
void BlockServiceSignals();

class ServiceSignals {
  public:
    using Clock = std::chrono::steady_clock;

    // On failure returns nothing and says why in error.
    static std::optional<ServiceSignals> Open(std::string& error);

    // What came while waiting.
    struct Taken {
        int stopSignal = 0;   // SIGINT or SIGTERM, or 0 for none
        bool reload = false;  // a SIGHUP
        bool event = false;   // the other event turned readable
        bool timedOut = false;
    };
    // Waits for a signal, for otherEvent (a descriptor, or -1) to turn readable, or until the
    // deadline, whichever comes first; without a deadline waits as long as it takes.
    Taken Wait(int otherEvent = -1, std::optional<Clock::time_point> deadline = {}) const;

  private:
    explicit ServiceSignals(base::FileDescriptor signals) : signals_(std::move(signals)) {}
    void TakePending(Taken& taken) const;

    base::FileDescriptor signals_;
};

}  // namespace websterd
