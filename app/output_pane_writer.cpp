#include "app/output_pane_writer.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "protocol/requests.h"

namespace lexidor {
namespace {

// The pane's text for one piece. Qt would break the line at a lone CR as at a LF; a CR LF
// becomes the one LF of a line break, and a lone CR stays inside its line as a visible mark.
// Each piece is converted alone, so that held pieces land as they would one by one.
QString PaneText(const char* piece) {
    QString text = QString::fromUtf8(piece);
    if (text.contains(QLatin1Char('\r'))) {
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QLatin1Char('\r'), kLoneCarriageReturnMark);
    }
    return text;
}

// The separator line as the pane holds it.
const QString kReplySeparatorLine = PaneText(Requests::kReplySeparator);

}  // namespace

OutputPaneWriter::OutputPaneWriter(QPlainTextEdit& pane) : pane_(pane) {}

void OutputPaneWriter::Append(const char* piece) {
    if (holding_) {
        held_ += PaneText(piece);
        anyHeld_ = true;
        return;
    }
    Insert(PaneText(piece));
}

void OutputPaneWriter::Hold() {
    holding_ = true;
}

void OutputPaneWriter::Land() {
    holding_ = false;
    if (anyHeld_) {
        Insert(held_);
        held_.clear();
        anyHeld_ = false;
    }
}

void OutputPaneWriter::EndReplyStartHold() {
    replyStart_ = QTextCursor();
}

void OutputPaneWriter::Insert(const QString& text) {
    // A cursor of its own at the end: the cost does not grow with the transcript, and the
    // user's caret and selection play no part.
    QTextCursor end(pane_.document());
    end.movePosition(QTextCursor::End);
    const bool replyStartWasInView = !replyStart_.isNull() && IsInView(replyStart_);
    const int insertedAt = end.position();
    end.insertText(text);
    const QTextCursor previousReplyStart = replyStart_;
    NoteNewestReplyStart(insertedAt, text);
    const bool replyStarted = replyStart_ != previousReplyStart;
    pane_.setTextCursor(end);  // brings the view to the end
    if ((replyStarted || replyStartWasInView) && !IsInView(replyStart_)) {
        ShowAtTop(replyStart_);
    }
}

void OutputPaneWriter::NoteNewestReplyStart(int insertedAt, const QString& text) {
    for (qsizetype from = text.size(); from >= 0;) {
        const qsizetype at = text.lastIndexOf(kReplySeparatorLine, from);
        if (at < 0) {
            return;
        }
        const bool startsALine =
            at == 0 ? pane_.document()->findBlock(insertedAt).position() == insertedAt
                    : text[at - 1] == QLatin1Char('\n');
        if (startsALine) {
            replyStart_ = QTextCursor(pane_.document());
            replyStart_.setPosition(insertedAt + int(at));
            return;
        }
        from = at - 1;
    }
}

bool OutputPaneWriter::IsInView(const QTextCursor& line) const {
    const QRect rect = pane_.cursorRect(line);
    return rect.top() >= 0 && rect.bottom() <= pane_.viewport()->height();
}

void OutputPaneWriter::ShowAtTop(const QTextCursor& line) {
    // Moving the caret up to a line above the view scrolls that line to the top; the caret then
    // goes back behind the new text without moving the view again.
    const QTextCursor caret = pane_.textCursor();
    pane_.setTextCursor(line);
    QScrollBar& bar = *pane_.verticalScrollBar();
    const int top = bar.value();
    pane_.setTextCursor(caret);
    bar.setValue(top);
}

}  // namespace lexidor
