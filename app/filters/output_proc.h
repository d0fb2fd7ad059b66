#pragma once

// OUTPUTPROC: the word picker in front of the output pane. When the left mouse button or one
// of the four arrow keys is released in the pane, the pane handles the release first (so the
// caret has moved), then the word at the start of the selection, which is the caret when
// nothing is selected, goes into the word box. Nothing is sent to a server, and a word equal to
// the word box's text leaves the box alone, caret and selection included. Every other event
// reaches the pane untouched.
//
// The pane's characters are classed by their codes as the picker classes bytes, and its limits
// count characters. Every character from 128 up is a word character: the codes 128 to 255 as
// the picker has them, and anything beyond (typed or pasted by the user) alike.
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
