#pragma once

// The keyboard interface that a dialog gives the main window, on top of Qt's own Tab order and
// Alt mnemonics: Enter anywhere in the window is the OK command, and Escape the cancel command,
// before the focused control sees the key. The exceptions: the default button (Define) takes
// Enter as its own click, and a control handed to Exempt keeps every key to itself, because it
// handles Enter on its own. Keys in other windows (dialogs, message boxes, drop-down lists)
// are left alone.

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
