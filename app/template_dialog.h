#pragma once

// A modal dialog made from one of the program's templates: a frame with a caption and neither
// system menu nor close button, its controls built from the template, standing at the
// template's position over its owner's client area. It gives the dialog the keyboard interface
// of a dialog without a default push button and hands the commands to the dialog's procedure:
//
// - a click on a push button is that button's command (BN_CLICKED);
// - Enter presses the push button that has the focus, and is the OK command (IDOK) anywhere
//   else;
// - Escape and a close request are the cancel command (IDCANCEL).
//
// What a command does, closing the dialog included, is the procedure's business. Where Enter
// and Escape go in the main window: app/dialog_keyboard.h.

#include <QDialog>
#include <cstdint>

#include "resources/dialog_builder.h"

namespace lexidor {

class TemplateDialog : public QDialog {
    Q_OBJECT

  public:
    const BuiltDialog& built() const { return built_; }

  public slots:
    void reject() override;

  protected:
    TemplateDialog(const DialogTemplate& dialogTemplate, QWidget* owner);

    // Hands a WM_COMMAND from control id with this notification to the dialog's procedure.
    virtual void Command(int id, uint16_t notification) = 0;

    void keyPressEvent(QKeyEvent* event) override;

  private:
    BuiltDialog built_;
};

}  // namespace lexidor
