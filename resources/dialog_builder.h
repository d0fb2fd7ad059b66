#pragma once

// Builds Qt widgets from a dialog template: one child widget per control, placed and sized by
// dialog units converted with the metrics of the template's font (the system sans font of the
// same size when that font is missing), Tab order in template order, mnemonics from "&".
// Controls with accessible descriptions get them here too.

#include <QPointer>
#include <QWidget>
#include <map>

#include "resources/dialog_template.h"

namespace lexidor {

class BuiltDialog {
public:
    // Fills form with the template's controls and gives it the template's size and font.
    BuiltDialog(const DialogTemplate& dialogTemplate, QWidget* form);

    // The control with this id (nullptr for unknown ids; ids of -1 are not kept).
    QWidget* control(int id) const;
    template <typename Widget>
    Widget* control(int id) const {
        return qobject_cast<Widget*>(control(id));
    }

    // A rectangle given in dialog units, in pixels of this dialog's font.
    QRect toPixels(int x, int y, int width, int height) const;

private:
    std::map<int, QPointer<QWidget>> controls_;
    int baseUnitX_ = 0;
    int baseUnitY_ = 0;
};

}  // namespace lexidor
