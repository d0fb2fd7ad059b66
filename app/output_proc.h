#pragma once

// OUTPUTPROC: the word picker in front of the output pane. When the left mouse button or one
// of the four arrow keys is released in the pane, the pane handles the release first (so the
// caret has moved), then the word at the start of the selection, which is the caret when
// nothing is selected, goes into the word box. Nothing is sent to a server, and a word equal to
// the word box's text leaves the box alone, caret and selection included. Every other event
// reaches the pane untouched.
//
// The pane holds the transcript's bytes as Latin-1 characters, one character a byte, so
// characters 128 to 255 are the server's codes 128 to 255. A character beyond Latin-1 (typed
// or pasted by the user) counts as a word character, like those.
//
// Installed on the pane (keys) and its viewport (mouse) by the constructor and removed by the
// destructor; destroying the object gives the pane its own handling back.

#include <QObject>
#include <QPointer>

class QComboBox;
class QPlainTextEdit;
class QWidget;

namespace lexidor {

class OutputProc : public QObject {
    Q_OBJECT

  public:
    OutputProc(QPlainTextEdit& outputPane, QComboBox& wordBox);
    ~OutputProc() override;

    OutputProc(const OutputProc&) = delete;
    OutputProc& operator=(const OutputProc&) = delete;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool IsPickTrigger(const QObject* watched, const QEvent& event) const;
    void DeliverToPane(QObject* receiver, QEvent* event);
    void PickWordAtCaret();

    QPointer<QPlainTextEdit> outputPane_;
    QPointer<QWidget> viewport_;
    QPointer<QComboBox> wordBox_;
    // While the pane handles a release on this filter's behalf, the filter lets it through.
    bool deliveringToPane_ = false;
    // While a pick runs, the filter only passes events on, so that an event that the pick
    // causes in the pane neither starts a second pick nor ends this one.
    bool pickingWord_ = false;
};

}  // namespace lexidor
