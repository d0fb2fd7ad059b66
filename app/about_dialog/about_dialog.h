#pragma once

// The About dialog: the program's name, version, icon and credits, closed by its Ok button or
// Enter. Escape and close requests leave it open, and it has no system menu. It reads and
// writes nothing.

#include <cstdint>

#include "app/template_dialog.h"

namespace lexidor {

class AboutDialog final : public TemplateDialog {
    Q_OBJECT

  public:
    explicit AboutDialog(QWidget* owner);

    // The dialog's procedure: true for a handled message, false for one left to the dialog
    // manager. In WM_COMMAND, wParam is the control id.
    bool ABOUTDLG(unsigned message, uintptr_t wParam, intptr_t lParam);

  protected:
    void Command(int id, uint16_t notification) override;
};

// Runs the About dialog modally over owner; returns 0.
int RunAboutDialog(QWidget* owner);

}  // namespace lexidor
