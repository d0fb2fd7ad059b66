#include "app/dialog_keyboard.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

#include "resources/resource_ids.h"

namespace lexidor {
namespace {

// Alt with a character that would be typed. Qt gives a mnemonic its key before any widget sees
// the press, so one that reaches a control here named no enabled button: a disabled one, or a
// letter no label underlines.
bool IsUnclaimedMnemonic(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    if (!(modifiers & Qt::AltModifier) || (modifiers & (Qt::ControlModifier | Qt::MetaModifier))) {
        return false;
    }
    const QString text = event.text();
    return !text.isEmpty() && text.at(0).isPrint();
}

}  // namespace

DialogKeyboard::DialogKeyboard(QWidget& window, std::function<void(int id)> command)
    : window_(window), command_(std::move(command)) {
    QCoreApplication::instance()->installEventFilter(this);
}

DialogKeyboard::~DialogKeyboard() {
    QCoreApplication::instance()->removeEventFilter(this);
}

bool DialogKeyboard::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) {
        return false;
    }
    const auto* receiver = static_cast<QWidget*>(watched);
    if (receiver->window() != &window_) {
        return false;
    }
    const auto& keyEvent = *static_cast<QKeyEvent*>(event);
    if (IsUnclaimedMnemonic(keyEvent)) {
        return true;
    }
    const int key = keyEvent.key();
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
