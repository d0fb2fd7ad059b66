/*
 * Turns Qt's notifier activations into the callbacks and wait results that the sockets layer works
 * with. Lasting watches sit in notifiers_, one per socket, while a wait builds its own notifier,
 * timer and loop on the stack and reports whether readiness, the limit or a quit ended it. Both
 * ways of waiting check QuitAsked first and put their event handling between Hold and Release.
 */
#include "app/qt_socket_watcher.h"

#include <QCoreApplication>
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
    // The connection owns the callback and goes with the notifier, whose deletion is deferred, so
    // a callback that calls Forget on its own socket does not destroy itself while running.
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

wsock::WaitResult QtSocketWatcher::WaitFor(wsock::SOCKET s, wsock::Readiness readiness,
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
    QSocketNotifier ready(static_cast<qintptr>(s), readiness == wsock::Readiness::kReadable
                                                       ? QSocketNotifier::Read
                                                       : QSocketNotifier::Write);
    QObject::connect(&ready, &QSocketNotifier::activated, &loop,
                     [&] { end(wsock::WaitResult::kReady); });
    QTimer limitTimer;
    limitTimer.setSingleShot(true);
    QObject::connect(&limitTimer, &QTimer::timeout, &loop,
                     [&] { end(wsock::WaitResult::kTimedOut); });
    limitTimer.start(limit);
    // The quit callback refers to locals of this call, so Release has to come before they go out
    // of scope.
    hold_.Hold([&] { end(wsock::WaitResult::kCancelled); });
    loop.exec();
    hold_.Release();
    return result;
}

wsock::WaitResult QtSocketWatcher::AnswerMeanwhile() {
    // There is no loop to end here, hence the empty callback; a quit that arrives among these
    // events is noticed by the second QuitAsked below. kReady only means that the caller may go
    // on.
    if (!hold_.QuitAsked()) {
        hold_.Hold([] {});
        QCoreApplication::processEvents();
        hold_.Release();
    }
    return hold_.QuitAsked() ? wsock::WaitResult::kCancelled : wsock::WaitResult::kReady;
}

}  // namespace lexidor
