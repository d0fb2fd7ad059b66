#pragma once

// Paces one window's repaints while a server's data keeps arriving. A receive's repaint comes
// at once unless the window's last repaint, less than a frame interval ago, was a receive's
// too (a stream); then it comes when that interval is over, together with whatever else changed
// meanwhile: a long reply costs one repaint a frame instead of one a receive. Only the pixels wait,
// never longer than one interval, and the last receive's repaint always comes; the text lands in
// the pane at each receive, and the widgets' state (text, caret, scroll bars) is untouched.
//
// A command that sends a request holds the window's own repaint (the lines the command wrote)
// for its reply: it comes with the reply's first receive, or after one interval when none has
// come by then, so that a reply that lands at once costs one repaint instead of two.
//
// It holds back the window's update requests, Qt's one paint of every widget that changed.
// Outside these intervals nothing is held back; an expose of the window paints at once.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>

class QWidget;

namespace lexidor {

class RepaintPacer final : public QObject {
  public:
    // About one frame of a 60 Hz display.
    static constexpr std::chrono::milliseconds kFrameInterval{16};

    explicit RepaintPacer(QWidget& window, std::chrono::milliseconds interval = kFrameInterval);
    // A repaint still held back is asked for again, so that none is lost.
    ~RepaintPacer() override;

    RepaintPacer(const RepaintPacer&) = delete;
    RepaintPacer& operator=(const RepaintPacer&) = delete;

    // A receive has landed: the repaint it asks for waits for the interval when the last
    // repaint was a receive's too; a repaint held for the reply goes now.
    void PaceNextRepaint();
    // A request has gone out: the window's next repaint waits for its reply, at most one
    // interval.
    void AwaitReply();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void RepaintHeldBack();

    QPointer<QWidget> window_;
    const std::chrono::milliseconds interval_;
    QElapsedTimer sinceRepaint_;
    bool paced_ = false;
    bool lastRepaintWasReceives_ = false;
    bool awaitingReply_ = false;
    bool heldForReply_ = false;  // the held-back repaint waits for a reply, not for a frame
    QTimer heldBackRepaint_;
};

}  // namespace lexidor
