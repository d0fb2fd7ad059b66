#pragma once

// The keyboard interface that a dialog gives the main window, on top of Qt's own Tab order and
// Alt mnemonics: Enter anywhere in the window is the OK command, and Escape the cancel command,
// before the focused control sees the key; Alt with a letter that no enabled button claims is
// dropped, not typed, and without a sound. The exceptions: the default button (Define) takes
// Enter as its own click, and a control handed to Exempt keeps every key to itself, because it
// handles Enter on its own. Keys in other windows (dialogs, message boxes, drop-down lists)
// are left alone.
//
// Where Enter and Escape go, all told (three places handle them):
// - in the word box: INPUTPROC (app/input_proc.h) takes Enter and clicks Define; this class
//   leaves the box to it (Exempt);
// - elsewhere in the main window: this class makes Enter the OK command, which the main
//   window's procedure runs as Define, except on Define itself, which clicks; Escape is the
//   cancel command, which the procedure ignores;
// - in the About and Servers dialogs: TemplateDialog (app/template_dialog.h) presses the
//   focused push button on Enter or sends IDOK, and sends IDCANCEL for Escape.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace lexidor {

class DialogKeyboard final : public QObject {
  public:
    // command receives IDOK or IDCANCEL. Watches the whole application while it lives.
    DialogKeyboard(QWidget& window, std::function<void(int id)> command);
    ~DialogKeyboard() override;

    void Exempt(QWidget* control) { exempt_ = control; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool TakesEnterItself(const QWidget& receiver) const;

    QWidget& window_;
    std::function<void(int)> command_;
    QPointer<QWidget> exempt_;
};

}  // namespace lexidor
