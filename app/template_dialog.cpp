/*
 * Builds a dialog from its template and turns button clicks, Enter, Escape and close requests into
 * calls of Command, which the derived class implements. Nothing here closes the dialog.
 */
#include "app/template_dialog.h"

#include <QKeyEvent>
#include <QPushButton>

#include "app/width_limit.h"
#include "protocol/window_messages.h"
#include "resources/resource_ids.h"

namespace lexidor {

TemplateDialog::TemplateDialog(const DialogTemplate& dialogTemplate, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      built_(dialogTemplate, this) {
    setModal(true);
    LimitFieldsToWidth(dialogTemplate, built_);
    // Without an owner the window system places the dialog.
    if (owner != nullptr) {
        const QRect position = built_.toPixels(dialogTemplate.x, dialogTemplate.y, 0, 0);
        move(owner->mapToGlobal(position.topLeft()));
    }
    for (const ControlTemplate& control : dialogTemplate.controls) {
        if (control.kind == ControlKind::PushButton && control.id != -1) {
            // Command is still pure virtual while this constructor runs, so it is only connected
            // here and first called on a click.
            connect(built_.control<QPushButton>(control.id), &QPushButton::clicked, this,
                    [this, id = control.id] { Command(id, BN_CLICKED); });
        }
    }
}

// QDialog::reject is not called, so the dialog stays open unless Command ends it. Command must do
// that with done(), as calling reject() for IDCANCEL would come back here without end.
void TemplateDialog::reject() {
    Command(IDCANCEL, BN_CLICKED);
}

void TemplateDialog::keyPressEvent(QKeyEvent* event) {
    // The Enter key of the number pad arrives with KeypadModifier set.
    const bool plain =
        event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
            button->click();
        } else {
            Command(IDOK, BN_CLICKED);
        }
        return;
    }
    QDialog::keyPressEvent(event);  // Escape comes back as reject()
}

}  // namespace lexidor
