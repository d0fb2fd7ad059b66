#include "app/about_dialog/about_dialog.h"

#include "app/three_d_look.h"
#include "protocol/window_messages.h"
#include "resources/resource_ids.h"

namespace lexidor {

AboutDialog::AboutDialog(QWidget* owner) : TemplateDialog(kAboutTemplate, owner) {
    if (ABOUTDLG(WM_INITDIALOG, 0, 0)) {
        built().firstTabStop()->setFocus();
    }
}

bool AboutDialog::ABOUTDLG(unsigned message, uintptr_t wParam, intptr_t /*lParam*/) {
    if (message == WM_INITDIALOG) {
        ApplyThreeDLook(this);
        return true;
    }
    // Only Ok closes the dialog; the cancel command of Escape is left to the dialog manager,
    // which does nothing with it.
    if (message == WM_COMMAND && wParam == IDOK) {
        done(0);
        return true;
    }
    return false;
}

void AboutDialog::Command(int id, uint16_t notification) {
    ABOUTDLG(WM_COMMAND, static_cast<uintptr_t>(id), MakeCommandParam(id, notification));
}

int RunAboutDialog(QWidget* owner) {
    AboutDialog dialog(owner);
    dialog.exec();
    return 0;
}

}  // namespace lexidor
