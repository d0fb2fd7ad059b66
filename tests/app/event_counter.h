// Counts the events of one type that reach the object it is installed on, passing every event
// on untouched, so that a test can see how often something was delivered.
#pragma once

#include <QEvent>
#include <QObject>

namespace lexidor::test_support {

class EventCounter : public QObject {
  public:
    explicit EventCounter(QEvent::Type counted) : counted_(counted) {}

    int count = 0;

  protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == counted_) {
            ++count;
        }
        return false;
    }

  private:
    const QEvent::Type counted_;
};

}  // namespace lexidor::test_support
