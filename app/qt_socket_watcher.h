#pragma once

// The sockets layer's watcher (net/socket_watcher.h) over QSocketNotifier: readiness is
// noticed by whichever Qt event loop runs, on the program's one thread. A wait for a socket
// (or a lookup's event descriptor) runs an event loop of its own, so the window keeps
// painting, with the main window's messages held meanwhile (app/message_hold.h); a quit asked
// during the wait cancels it. Between waits the events that have come are handled on the
// same terms.

#include <QSocketNotifier>
#include <map>
#include <memory>

#include "app/message_hold.h"
#include "net/socket_watcher.h"

namespace lexidor {

class QtSocketWatcher final : public wsock::SocketWatcher {
  public:
    explicit QtSocketWatcher(MessageHold& hold) : hold_(hold) {}

    void Watch(wsock::SOCKET s, std::function<void()> onReadable) override;
    void SetEnabled(wsock::SOCKET s, bool enabled) override;
    void Forget(wsock::SOCKET s) override;
    wsock::WaitResult WaitFor(wsock::SOCKET s, wsock::Readiness readiness,
                              std::chrono::milliseconds limit) override;
    wsock::WaitResult AnswerMeanwhile() override;

  private:
    struct NotifierDeleter {
        void operator()(QSocketNotifier* notifier) const;
    };
    MessageHold& hold_;
    std::map<wsock::SOCKET, std::unique_ptr<QSocketNotifier, NotifierDeleter>> notifiers_;
};

}  // namespace lexidor
