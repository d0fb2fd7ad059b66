#pragma once

// The sockets layer's watcher (net/socket_watcher.h) over QSocketNotifier: readiness is
// noticed by whichever Qt event loop runs, on the program's one thread. A wait for a writable
// socket runs an event loop of its own, so the window keeps painting, with the main window's
// messages held meanwhile (app/message_hold.h); a quit asked during the wait cancels it.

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
    wsock::WaitResult WaitForWritable(wsock::SOCKET s, std::chrono::milliseconds limit) override;

  private:
    struct NotifierDeleter {
        void operator()(QSocketNotifier* notifier) const;
    };
    MessageHold& hold_;
    std::map<wsock::SOCKET, std::unique_ptr<QSocketNotifier, NotifierDeleter>> notifiers_;
};

}  // namespace lexidor
