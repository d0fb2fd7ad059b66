#include "app/filters/output_proc.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <algorithm>
#include <optional>
#include <string>

#include "app/filters/lone_carriage_return_mark.h"
#include "app/word_picker.h"

namespace lexidor {
namespace {

bool IsArrowKey(int key) {
    return key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down;
}

// The line as the picker reads it: one byte a character, as much as the line buffer holds.
// Characters beyond Latin-1 stand in as a byte of the word-character class, so that the word's
// place in the line is all the picker decides and the word's text comes from the line itself.
// So does a NUL, a word character too, which would otherwise end the picker's text early.
std::string LineBytes(const QString& line) {
    constexpr char kWordCharacter = '\xff';
    const qsizetype seen = std::min<qsizetype>(line.size(), kLineBufferSize - 1);
    std::string bytes(static_cast<std::size_t>(seen), kWordCharacter);
    for (qsizetype i = 0; i < seen; ++i) {
        const char16_t code = line.at(i).unicode();
        if (line.at(i) == kLoneCarriageReturnMark) {
            bytes[static_cast<std::size_t>(i)] = '\r';
        } else if (code != 0 && code <= 0xff) {
            bytes[static_cast<std::size_t>(i)] = static_cast<char>(code);
        }
    }
    return bytes;
}

}  // namespace

OutputProc::OutputProc(QPlainTextEdit& outputPane, QComboBox& wordBox)
    : outputPane_(&outputPane), viewport_(outputPane.viewport()), wordBox_(&wordBox) {
    outputPane.installEventFilter(this);
    viewport_->installEventFilter(this);
}

OutputProc::~OutputProc() {
    if (outputPane_) {
        outputPane_->removeEventFilter(this);
    }
    if (viewport_) {
        viewport_->removeEventFilter(this);
    }
}

bool OutputProc::eventFilter(QObject* watched, QEvent* event) {
    if (deliveringToPane_ || pickingWord_ || !IsPickTrigger(watched, *event)) {
        return false;
    }
    DeliverToPane(watched, event);
    pickingWord_ = true;
    PickWordAtCaret();
    pickingWord_ = false;
    return true;
}

bool OutputProc::IsPickTrigger(const QObject* watched, const QEvent& event) const {
    if (watched == viewport_ && event.type() == QEvent::MouseButtonRelease) {
        return static_cast<const QMouseEvent&>(event).button() == Qt::LeftButton;
    }
    if (watched == outputPane_ && event.type() == QEvent::KeyRelease) {
        const auto& key = static_cast<const QKeyEvent&>(event);
        // A held arrow key picks once, when it is let go.
        return IsArrowKey(key.key()) && !key.isAutoRepeat();
    }
    return false;
}

void OutputProc::DeliverToPane(QObject* receiver, QEvent* event) {
    deliveringToPane_ = true;
    QCoreApplication::sendEvent(receiver, event);
    deliveringToPane_ = false;
    // The event has had its whole delivery, parents included; accepting it keeps the
    // delivery that called this filter from offering it to the parents a second time.
    event->accept();
}

void OutputProc::PickWordAtCaret() {
    const int start = outputPane_->textCursor().selectionStart();
    const QTextBlock line = outputPane_->document()->findBlock(start);
    const QString lineText = line.text();
    const std::string bytes = LineBytes(lineText);
    const std::optional<WordSpan> word =
        PickWord(bytes.data(), bytes.size(), start - line.position());
    if (!word) {
        return;
    }
    QString picked =
        lineText.mid(static_cast<qsizetype>(word->start), static_cast<qsizetype>(word->length));
    picked.replace(kLoneCarriageReturnMark, QLatin1Char('\r'));
    // Setting even an equal text would move the box's caret and drop its selection.
    if (picked != wordBox_->currentText()) {
        wordBox_->setEditText(picked);
    }
}

}  // namespace lexidor
