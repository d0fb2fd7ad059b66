#pragma once

// The program's three dialog templates as data: the main window (100), the Servers dialog
// (101) and the About dialog (102). Positions and sizes are in dialog units; the builder
// (resources/dialog_builder.h) turns them into widgets. No Qt here.

#include <cstdint>
#include <span>

namespace lexidor {

enum class ControlKind {
    StaticText,     // a label
    Edit,           // single-line, or multi-line with ES_MULTILINE
    ListBox,
    ComboBox,       // editable drop-down, or a drop-down list with CBS_DROPDOWNLIST
    PushButton,     // BS_DEFPUSHBUTTON for the default button
    CheckBox,       // an automatic check box
    BlackFrame,
    WhiteFrame,
    Icon,           // text is the icon resource id in decimal
};

// Style bits the templates use, with the values of the dialog-template format.
namespace style {
constexpr uint32_t WS_TABSTOP = 0x00010000;
constexpr uint32_t WS_GROUP = 0x00020000;
constexpr uint32_t WS_VSCROLL = 0x00200000;
constexpr uint32_t WS_HSCROLL = 0x00100000;
constexpr uint32_t WS_BORDER = 0x00800000;
constexpr uint32_t ES_CENTER_TEXT = 0x0001;   // SS_CENTER for static text
constexpr uint32_t ES_MULTILINE = 0x0004;
constexpr uint32_t ES_AUTOVSCROLL = 0x0040;
constexpr uint32_t ES_AUTOHSCROLL = 0x0080;
constexpr uint32_t BS_DEFPUSHBUTTON = 0x0001;
constexpr uint32_t CBS_DROPDOWN = 0x0002;
constexpr uint32_t CBS_DROPDOWNLIST = 0x0003;
constexpr uint32_t CBS_OEMCONVERT = 0x0080;
constexpr uint32_t LBS_NOTIFY = 0x0001;
}  // namespace style

struct ControlTemplate {
    int id;  // -1 for controls that nothing addresses
    ControlKind kind;
    uint32_t style;
    const char* text;
    int x, y, width, height;
};

struct DialogTemplate {
    int id;
    const char* caption;
    const char* fontName;
    int pointSize;
    int x, y, width, height;
    std::span<const ControlTemplate> controls;  // template order, which is the Tab order
};

extern const DialogTemplate kMainWindowTemplate;  // IDD_MAIN, 100
extern const DialogTemplate kServersTemplate;     // IDD_SERVERS, 101
extern const DialogTemplate kAboutTemplate;       // IDD_ABOUT, 102

}  // namespace lexidor
