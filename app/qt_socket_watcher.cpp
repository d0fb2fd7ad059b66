/*
 * Keeps one read notifier for each watched socket in a map, so that readiness arrives as a
 * callback from the event loop. Waiting for a writable socket does not touch that map: it builds a
 * notifier, a timer and a nested loop on the stack, and the writability, the time limit or a quit
 * ends the loop and leaves its result.
 */
#include "app/qt_socket_watcher.h"

#include <QEventLoop>
#include <QTimer>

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
    // A second Watch of the same socket replaces the entry, and the old notifier goes through
    // NotifierDeleter.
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

wsock::WaitResult QtSocketWatcher::WaitForWritable(wsock::SOCKET s,
                                                   std::chrono::milliseconds limit) {
    if (hold_.QuitAsked()) {
        return wsock::WaitResult::kCancelled;
    }
    QEventLoop loop;
    wsock::WaitResult result = wsock::WaitResult::kTimedOut;
    const auto end = [&](wsock::WaitResult how) {
        result = how;
        loop.quit();
    };
    QSocketNotifier writable(static_cast<qintptr>(s), QSocketNotifier::Write);
    QObject::connect(&writable, &QSocketNotifier::activated, &loop,
                     [&] { end(wsock::WaitResult::kWritable); });
    QTimer limitTimer;
    limitTimer.setSingleShot(true);
    QObject::connect(&limitTimer, &QTimer::timeout, &loop,
                     [&] { end(wsock::WaitResult::kTimedOut); });
    limitTimer.start(limit);
    hold_.Hold([&] { end(wsock::WaitResult::kCancelled); });
    loop.exec();
    // The callback given to Hold refers to loop and result in this stack frame, so the hold has to
    // end before the function returns.
    hold_.Release();
    return result;
}

}  // namespace lexidor
