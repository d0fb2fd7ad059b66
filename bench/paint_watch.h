#pragma once

// For the window benchmarks: a callback on every paint of one widget, as long as the watch
// lives. It sees the paint event as it arrives, before the widget paints; it changes nothing.

#include <QEvent>
#include <QObject>
#include <QWidget>
#include <functional>
#include <utility>

namespace lexidor {

class PaintWatch : public QObject {
  public:
    PaintWatch(QWidget& widget, std::function<void()> painted) : painted_(std::move(painted)) {
        widget.installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            painted_();
        }
        return false;
    }

  private:
    std::function<void()> painted_;
};

}  // namespace lexidor
