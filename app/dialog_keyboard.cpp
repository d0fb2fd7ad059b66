/*
 * A filter on the whole application turns key presses aimed at one window into commands:
 * eventFilter narrows events to that window's widgets, lets TakesEnterItself veto Enter, and
 * returns true to swallow what it converts.
 */
#include "app/dialog_keyboard.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

#include "resources/resource_ids.h"

namespace lexidor {

DialogKeyboard::DialogKeyboard(QWidget& window, std::function<void(int id)> command)
    : window_(window), command_(std::move(command)) {
    QCoreApplication::instance()->installEventFilter(this);
}

DialogKeyboard::~DialogKeyboard() {
    QCoreApplication::instance()->removeEventFilter(this);
}

bool DialogKeyboard::eventFilter(QObject* watched, QEvent* event) {
    // The application filter also sees events for objects that are not widgets, such as QWindow;
    // this test makes the cast below valid.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) {
        return false;
    }
    const auto* receiver = static_cast<QWidget*>(watched);
    if (receiver->window() != &window_) {
        return false;
    }
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (TakesEnterItself(*receiver)) {
            return false;
        }
        command_(IDOK);
        return true;
    }
    if (key == Qt::Key_Escape) {
        command_(IDCANCEL);
        return true;
    }
    return false;
}

bool DialogKeyboard::TakesEnterItself(const QWidget& receiver) const {
    // The QPointer reads null once the control is destroyed; the ancestor test extends the
    // exemption to children, such as a combo box's edit field.
    if (exempt_ != nullptr && (&receiver == exempt_ || exempt_->isAncestorOf(&receiver))) {
        return true;
    }
    const auto* button = qobject_cast<const QPushButton*>(&receiver);
    return button != nullptr && button->isDefault();
}

}  // namespace lexidor
