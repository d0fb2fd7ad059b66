#pragma once

// Turns SIGTERM, SIGHUP and SIGINT (a kill, a closed terminal, Ctrl+C) into one call on the
// window's thread, so that the program can close its window as Quit does and keep what the
// user looked up. The handler itself only writes a byte into a pipe, the one thing a signal
// handler may safely do here; a socket notifier on the pipe's other end makes the call from the
// event loop. While an object lives the three signals are caught; afterwards they do what they
// did before. One object at a time.

#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>

#include "base/file_descriptor.h"

namespace lexidor {

class TerminationSignals final : public QObject {
  public:
    // onSignal runs on the thread of the event loop, once for each burst of signals.
    explicit TerminationSignals(std::function<void()> onSignal);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

  private:
    void Drain();

    base::FileDescriptor readEnd_;
    base::FileDescriptor writeEnd_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void()> onSignal_;
};

}  // namespace lexidor
