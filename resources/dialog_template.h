#pragma once

// The program's three dialog templates as data: the main window (100), the Servers dialog
// (101) and the About dialog (102). Positions and sizes are in dialog units; the builder
// (resources/dialog_builder.h) turns them into widgets. No Qt here.

#include <cstdint>
#include <span>

namespace lexidor {

enum class ControlKind {
    StaticText,  // a label
    Edit,        // single-line, or multi-line with ES_MULTILINE
    ListBox,
    ComboBox,    // editable drop-down, or a drop-down list with CBS_DROPDOWNLIST
    PushButton,  // BS_DEFPUSHBUTTON for the default button
    CheckBox,    // an automatic check box
    BlackFrame,
    WhiteFrame,
    Icon,  // text is the icon resource id in decimal
};

// Style bits the templates use, with the values of the dialog-template format. The low word
// means something different for each control kind, so the same value has several names.
namespace style {
// Window styles, for dialogs and controls alike.
constexpr uint32_t WS_POPUP = 0x80000000;
constexpr uint32_t WS_CHILD = 0x40000000;
constexpr uint32_t WS_VISIBLE = 0x10000000;
constexpr uint32_t WS_CAPTION = 0x00C00000;
constexpr uint32_t WS_BORDER = 0x00800000;
constexpr uint32_t WS_VSCROLL = 0x00200000;
constexpr uint32_t WS_HSCROLL = 0x00100000;
constexpr uint32_t WS_SYSMENU = 0x00080000;
constexpr uint32_t WS_GROUP = 0x00020000;
constexpr uint32_t WS_TABSTOP = 0x00010000;
constexpr uint32_t WS_MINIMIZEBOX = 0x00020000;  // in a dialog's style, where WS_GROUP is unused
// Dialog styles.
constexpr uint32_t DS_SETFONT = 0x0040;
constexpr uint32_t DS_MODALFRAME = 0x0080;
// Static texts and pictures.
constexpr uint32_t SS_LEFT = 0x0000;
constexpr uint32_t SS_CENTER = 0x0001;
constexpr uint32_t SS_ICON = 0x0003;
constexpr uint32_t SS_BLACKFRAME = 0x0007;
constexpr uint32_t SS_WHITEFRAME = 0x0009;
// Edit fields.
constexpr uint32_t ES_LEFT = 0x0000;
constexpr uint32_t ES_MULTILINE = 0x0004;
constexpr uint32_t ES_AUTOVSCROLL = 0x0040;
constexpr uint32_t ES_AUTOHSCROLL = 0x0080;
// Buttons.
constexpr uint32_t BS_PUSHBUTTON = 0x0000;
constexpr uint32_t BS_DEFPUSHBUTTON = 0x0001;
constexpr uint32_t BS_AUTOCHECKBOX = 0x0003;
// Combo boxes: the low two bits give the type.
constexpr uint32_t CBS_TYPE_MASK = 0x0003;
constexpr uint32_t CBS_DROPDOWN = 0x0002;
constexpr uint32_t CBS_DROPDOWNLIST = 0x0003;
constexpr uint32_t CBS_AUTOHSCROLL = 0x0040;
constexpr uint32_t CBS_OEMCONVERT = 0x0080;
// List boxes.
constexpr uint32_t LBS_NOTIFY = 0x0001;
}  // namespace style

struct ControlTemplate {
    int id;  // -1 for controls that nothing addresses
    ControlKind kind;
    uint32_t style;
    const char* text;
    int x, y, width, height;
    // What the control is for, for assistive technology; nullptr when its text says it.
    const char* accessibleDescription = nullptr;
};

struct DialogTemplate {
    int id;
    const char* caption;
    const char* fontName;
    int pointSize;
    int x, y, width, height;
    std::span<const ControlTemplate> controls;  // template order, which is the Tab order
    uint32_t style = 0;                         // WS_ and DS_ bits of the dialog window
    const char* windowClass = nullptr;          // nullptr for the standard dialog class
};

extern const DialogTemplate kMainWindowTemplate;  // IDD_MAIN, 100
extern const DialogTemplate kServersTemplate;     // IDD_SERVERS, 101
extern const DialogTemplate kAboutTemplate;       // IDD_ABOUT, 102

}  // namespace lexidor
