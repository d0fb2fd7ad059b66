#include "app/filters/input_proc.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <utility>

namespace lexidor {
namespace {

// Both the main keyboard's Return and the keypad's Enter.
bool IsEnter(const QEvent& event) {
    const int key = static_cast<const QKeyEvent&>(event).key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

InputProc::InputProc(QComboBox& wordBox, std::function<void()> clickDefine)
    : wordBox_(&wordBox), clickDefine_(std::move(clickDefine)) {
    wordBox.installEventFilter(this);
}

InputProc::~InputProc() {
    if (wordBox_) {
        wordBox_->removeEventFilter(this);
    }
}

bool InputProc::eventFilter(QObject* /*watched*/, QEvent* event) {
    switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Claiming the key here keeps a shortcut on Enter from firing before the press
            // reaches the word box.
            if (!IsEnter(*event)) {
                return false;
            }
            event->accept();
            return true;
        case QEvent::KeyPress:
            if (!IsEnter(*event)) {
                return false;
            }
            enterPressed_ = true;
            event->accept();
            return true;
        case QEvent::KeyRelease:
            if (!IsEnter(*event)) {
                return false;
            }
            event->accept();
            // A held key repeats its press and, on some systems, its release too; only the
            // real release at the end counts.
            if (enterPressed_ && !static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
                enterPressed_ = false;
                clickDefine_();
            }
            return true;
        case QEvent::FocusOut:
            // The release of a press made here now goes to another widget.
            enterPressed_ = false;
            return false;
        default:
            return false;
    }
}

}  // namespace lexidor
