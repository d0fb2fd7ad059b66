#include "app/output_pane_writer.h"

#include <QPlainTextEdit>
#include <QTextCursor>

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

void OutputPaneWriter::Insert(const QString& text) {
    // A cursor of its own at the end: the cost does not grow with the transcript, and the
    // user's caret and selection play no part.
    QTextCursor end(pane_.document());
    end.movePosition(QTextCursor::End);
    end.insertText(text);
    pane_.setTextCursor(end);
}

}  // namespace lexidor
