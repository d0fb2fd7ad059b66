#include "app/repaint_pacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace lexidor {

RepaintPacer::RepaintPacer(QWidget& window, std::chrono::milliseconds interval)
    : window_(&window), interval_(interval) {
    heldBackRepaint_.setSingleShot(true);
    heldBackRepaint_.setTimerType(Qt::PreciseTimer);
    connect(&heldBackRepaint_, &QTimer::timeout, this, &RepaintPacer::RepaintHeldBack);
    window.installEventFilter(this);
}

RepaintPacer::~RepaintPacer() {
    if (!window_) {
        return;
    }
    window_->removeEventFilter(this);
    if (heldBackRepaint_.isActive()) {
        QCoreApplication::postEvent(window_, new QEvent(QEvent::UpdateRequest),
                                    Qt::LowEventPriority);
    }
}

void RepaintPacer::PaceNextRepaint() {
    paced_ = true;
    awaitingReply_ = false;
    if (heldForReply_ && window_) {
        // The reply is here: the held repaint goes with its text, as the first receive's after
        // a quiet moment, which it is.
        heldForReply_ = false;
        heldBackRepaint_.stop();
        sinceRepaint_.invalidate();
        QCoreApplication::postEvent(window_, new QEvent(QEvent::UpdateRequest));
    }
}

void RepaintPacer::AwaitReply() {
    awaitingReply_ = true;
}

bool RepaintPacer::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_ || event->type() != QEvent::UpdateRequest) {
        return false;
    }
    if (heldBackRepaint_.isActive()) {
        return true;  // the held-back repaint paints this one's regions too
    }
    if (awaitingReply_ && !paced_) {
        awaitingReply_ = false;
        heldForReply_ = true;
        heldBackRepaint_.start(interval_);
        return true;
    }
    const auto sinceRepaint =
        sinceRepaint_.isValid() ? std::chrono::milliseconds(sinceRepaint_.elapsed()) : interval_;
    // Only a stream is paced: a receive's repaint waits when the window's last repaint was a
    // receive's too, within the interval. The first one after a quiet moment, or after a
    // repaint of the window's own (the separator line a lookup writes), goes at once.
    if (paced_ && lastRepaintWasReceives_ && sinceRepaint < interval_) {
        // Qt asks for no further repaint of the window until this one is delivered, so the
        // widgets that change meanwhile only add their regions to it.
        heldBackRepaint_.start(interval_ - sinceRepaint);
        return true;
    }
    lastRepaintWasReceives_ = paced_;
    paced_ = false;
    sinceRepaint_.start();
    return false;
}

void RepaintPacer::RepaintHeldBack() {
    // The interval is over: the held-back repaint goes, and counts as a receive's unless it
    // waited for a reply that has not come.
    heldForReply_ = false;
    sinceRepaint_.invalidate();
    if (window_) {
        QEvent request(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(window_, &request);
    }
}

}  // namespace lexidor
