#pragma once

// INPUTPROC: the word box's own handling of Enter (where every Enter and Escape goes: see
// app/dialog_keyboard.h). One Enter pressed and released in the word box's edit field clicks
// Define once. The filter takes both the press and the release, so that neither the combo box
// (which would add the text to its list) nor the main window (which would take Enter as its OK
// command and run Define a second time) sees them. Every other key and event reaches the word
// box as before.
//
// The combo box itself is filtered: it keeps the keyboard focus and hands keys on to its edit
// field, so every key meant for the field passes it first. Installed by the constructor and
// removed by the destructor; destroying the object gives the word box its own handling back.

#include <QObject>
#include <QPointer>
#include <functional>

class QComboBox;

namespace lexidor {

class InputProc : public QObject {
    Q_OBJECT

  public:
    InputProc(QComboBox& wordBox, std::function<void()> clickDefine);
    ~InputProc() override;

    InputProc(const InputProc&) = delete;
    InputProc& operator=(const InputProc&) = delete;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPointer<QComboBox> wordBox_;
    std::function<void()> clickDefine_;
    // Set by a press of Enter in the word box, so that only its own release clicks Define,
    // not one left over from a key pressed elsewhere (Enter closing a dialog, say).
    bool enterPressed_ = false;
};

}  // namespace lexidor
