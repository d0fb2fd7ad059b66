#pragma once

// Builds Qt widgets from a dialog template: one child widget per control, placed and sized by
// dialog units converted with the metrics of the template's font (the system sans font of the
// same size when that font is missing), Tab order in template order, mnemonics from "&".
// Controls with accessible descriptions get them here too. It connects no signals: what the
// controls do is the business of the window that owns them.
//
// Kinds: static text -> QLabel (plain text, word-wrapped, centred with SS_CENTER); edit ->
// QLineEdit, or QPlainTextEdit without line wrap for ES_MULTILINE; list box -> QListWidget as
// tall as the whole lines that fit its template height; combo box -> editable QComboBox
// (CBS_DROPDOWN) or a fixed one (CBS_DROPDOWNLIST), whose template height is its closed height
// plus the room of its dropped-down list, which opens as wide as its widest item; push button
// -> QPushButton, never auto-default, the BS_DEFPUSHBUTTON one marked default; check box ->
// QCheckBox; black and white frames -> a 1-pixel QFrame box in that colour; icon -> QLabel with
// the icon's picture at its own size.

#include <QFont>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <map>
#include <vector>

#include "resources/dialog_template.h"

namespace lexidor {

// The font named by a template, or the system sans font of the same point size when no font
// of that family is installed.
QFont DialogFont(const char* fontName, int pointSize);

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

    // Every control, unnamed ones included, in template order.
    const std::vector<QPointer<QWidget>>& controls() const { return ordered_; }
    // Where the focus goes when the dialog opens; nullptr for a template without tab stops.
    QWidget* firstTabStop() const { return firstTabStop_.data(); }

    const QFont& font() const { return font_; }
    int baseUnitX() const { return baseUnitX_; }
    int baseUnitY() const { return baseUnitY_; }

  private:
    std::map<int, QPointer<QWidget>> controls_;
    std::vector<QPointer<QWidget>> ordered_;
    QPointer<QWidget> firstTabStop_;
    QFont font_;
    int baseUnitX_ = 0;
    int baseUnitY_ = 0;
};

}  // namespace lexidor
