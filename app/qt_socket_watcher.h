#pragma once

// The sockets layer's watcher (net/socket_watcher.h) over QSocketNotifier: readiness is
// noticed by whichever Qt event loop runs, on the program's one thread.

#include <QSocketNotifier>
#include <map>
#include <memory>

#include "net/socket_watcher.h"

namespace lexidor {

class QtSocketWatcher final : public wsock::SocketWatcher {
  public:
    void Watch(wsock::SOCKET s, std::function<void()> onReadable) override;
    void SetEnabled(wsock::SOCKET s, bool enabled) override;
    void Forget(wsock::SOCKET s) override;

  private:
    struct NotifierDeleter {
        void operator()(QSocketNotifier* notifier) const;
    };
    std::map<wsock::SOCKET, std::unique_ptr<QSocketNotifier, NotifierDeleter>> notifiers_;
};

}  // namespace lexidor
