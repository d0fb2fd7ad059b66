#pragma once

// The three-dimensional look of the program's windows, behind the four moments at which the
// program asks for it: register at start-up, give a dialog its look, follow a change of the
// system colours, unregister at exit. It does not lay out or create any control.
//
// The look is Qt's "Fusion" style with a palette of the classic light-grey 3-D colours: the
// window and button faces light grey (192, 192, 192) as the main window's background brush,
// white highlights, grey and black shadows, white fields. Registering sets style and palette
// for the whole application, so every control, message boxes included, draws raised and sunken
// edges in one consistent way; giving a dialog its look pins that palette on the dialog with
// its background filled; a colour change rebuilds the palette from the style and applies it
// again to the application and to every dialog that has the look.

class QPalette;
class QWidget;

namespace lexidor {

// The palette of the look.
QPalette ThreeDPalette();

// Start-up: makes the look the application's. Needs a QApplication.
void RegisterThreeDLook();
// Gives dialog (and its controls) the look. Safe to call more than once for one dialog.
void ApplyThreeDLook(QWidget* dialog);
// The system colours changed: the look takes up the new colours.
void ThreeDColorChange();
// Exit: gives the application back the style and palette it had before registering.
void UnregisterThreeDLook();

}  // namespace lexidor
