#include "app/qt_socket_watcher.h"

namespace lexidor {

// A notifier may be forgotten from inside its own activation; it is switched off at once and
// deleted once control is back in the event loop.
void QtSocketWatcher::NotifierDeleter::operator()(QSocketNotifier* notifier) const {
    notifier->setEnabled(false);
    notifier->deleteLater();
}

void QtSocketWatcher::Watch(wsock::SOCKET s, std::function<void()> onReadable) {
    auto notifier = std::unique_ptr<QSocketNotifier, NotifierDeleter>(
        new QSocketNotifier(static_cast<qintptr>(s), QSocketNotifier::Read));
    QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(),
                     [callback = std::move(onReadable)] { callback(); });
    notifiers_.insert_or_assign(s, std::move(notifier));
}

void QtSocketWatcher::SetEnabled(wsock::SOCKET s, bool enabled) {
    const auto found = notifiers_.find(s);
    if (found != notifiers_.end()) {
        found->second->setEnabled(enabled);
    }
}

void QtSocketWatcher::Forget(wsock::SOCKET s) {
    notifiers_.erase(s);
}

}  // namespace lexidor
