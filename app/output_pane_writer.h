#pragma once

// Appends transcript pieces at the end of the output pane. Each piece lands wherever the user's
// caret or selection was: afterwards the caret stands after the new text and a selection in the
// pane is gone. A CR LF breaks the line; a lone CR stays inside it, shown as a mark.
//
// Between Hold and Land the pieces are kept and then land together, with one edit and one caret
// move, leaving the pane exactly as the same pieces appended one by one would have left it. The
// main window holds the pieces of one socket notification this way: a reply's lines then cost
// one layout and one scroll per receive instead of one per line.
//
// The view follows the new text to the end, except for the newest reply: a reply starts at its
// separator line, and while it is taller than the pane the view shows it from that line, so
// that the reader sees its headword rather than its last sense. Text landing later keeps the
// reply's start in view as long as the reader has it there; once the reader has scrolled away
// from it, later text brings the view to the end again, and so it does once a new command has
// begun (EndReplyStartHold), whose lines the reader is to see. The writer changes nothing else
// in the pane.

#include <QString>
#include <QTextCursor>

#include "app/filters/lone_carriage_return_mark.h"

class QPlainTextEdit;

namespace lexidor {

class OutputPaneWriter {
  public:
    explicit OutputPaneWriter(QPlainTextEdit& pane);

    // piece: 8-bit text, NUL-terminated, valid only during the call.
    void Append(const char* piece);

    void Hold();
    // Appends what was held, if any piece came (an empty one too), and ends the holding.
    void Land();

    // The newest reply's start is held in view no longer: later text brings the view to the
    // end, until a reply starts again.
    void EndReplyStartHold();

  private:
    void Insert(const QString& text);
    void NoteNewestReplyStart(int insertedAt, const QString& text);
    bool IsInView(const QTextCursor& line) const;
    void ShowAtTop(const QTextCursor& line);

    QPlainTextEdit& pane_;
    // At the separator line of the newest reply; null before the first one and once its hold
    // has ended. Text only ever lands behind it, so it keeps its place.
    QTextCursor replyStart_;
    bool holding_ = false;
    bool anyHeld_ = false;
    QString held_;
};

}  // namespace lexidor
