// The three dialog templates, control by control in template order.

#include "resources/dialog_template.h"
#include "resources/resource_ids.h"

namespace lexidor {
namespace {

using namespace style;

// Each entry in the three control tables carries these two bits, either directly or through the
// constants below.
constexpr uint32_t kChild = WS_CHILD | WS_VISIBLE;
// SS_LEFT is zero, so the value is 0x50020000. There is no WS_TABSTOP, so Tab passes labels by.
constexpr uint32_t kLabel = kChild | SS_LEFT | WS_GROUP;
// SS_CENTER sits in the low word, which makes this 0x50020001.
constexpr uint32_t kCentredLabel = kChild | SS_CENTER | WS_GROUP;
// The low bits hold a button type, not separate flags: BS_AUTOCHECKBOX (3) contains the bit of
// BS_DEFPUSHBUTTON (1). Default buttons and check boxes therefore build their style from kChild
// and name their own type.
constexpr uint32_t kButton = kChild | BS_PUSHBUTTON | WS_TABSTOP;

// IDD_MAIN: the main window.
constexpr ControlTemplate kMainControls[] = {
    {IDC_STATUS, ControlKind::StaticText, kLabel, "Text", 8, 10, 133, 8, "Status"},
    {IDC_WORD, ControlKind::ComboBox, kChild | CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, "", 8, 22,
     134, 150, "Word"},
    {IDC_OUTPUT, ControlKind::Edit,
     kChild | ES_LEFT | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_BORDER | WS_VSCROLL |
         WS_HSCROLL | WS_TABSTOP,
     "", 8, 43, 337, 131, "Transcript"},
    {IDC_SERVERLIST, ControlKind::ListBox,
     kChild | LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP, "", 8, 191, 162, 30, "Servers"},
    {-1, ControlKind::StaticText, kLabel, "Word list:", 149, 10, 60, 8},
    {IDC_WORDLIST, ControlKind::ComboBox,
     kChild | CBS_DROPDOWNLIST | CBS_OEMCONVERT | WS_VSCROLL | WS_TABSTOP, "", 148, 22, 86, 150,
     "Word list"},
    {IDC_DEFINE, ControlKind::PushButton, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, "&Define", 243, 6,
     50, 14},
    {IDC_ENDINGS, ControlKind::PushButton, kButton, "&Endings", 243, 23, 50, 14},
    {IDC_THESAURUS, ControlKind::PushButton, kButton, "&Thesaurus", 298, 6, 50, 14},
    {IDC_COMPLETE, ControlKind::PushButton, kButton, "&Complete", 298, 23, 50, 14},
    {IDC_SERVERS, ControlKind::PushButton, kButton, "&Servers", 179, 183, 50, 14},
    {IDC_NOINDEX, ControlKind::CheckBox, kChild | BS_AUTOCHECKBOX | WS_TABSTOP, "no INDEX", 181,
     202, 49, 12},
    {IDC_COPY, ControlKind::PushButton, kButton, "Copy", 238, 183, 50, 14},
    {IDC_PASTE, ControlKind::PushButton, kButton, "Paste", 238, 200, 50, 14},
    {IDC_ABOUT, ControlKind::PushButton, kButton, "&About", 296, 183, 50, 14},
    {IDC_QUIT, ControlKind::PushButton, kButton, "&Quit", 296, 200, 50, 14},
    {-1, ControlKind::StaticText, kLabel, "Servers:", 8, 179, 123, 8},
};

// IDD_SERVERS: the Servers dialog. The edit fields lack ES_AUTOHSCROLL on purpose: they take
// no more text than their width shows.
constexpr uint32_t kServerField = kChild | ES_LEFT | WS_BORDER | WS_TABSTOP;
// Entry order is the Tab order: address, port, Add, Ok, server box, Delete. The server box's
// height of 56 covers its opened list, as is usual for drop-down boxes in dialog templates, so 90
// + 56 = 146 may pass the dialog's height of 112. The help text at 16, 40 ends at 187, 68 and so
// stays inside the frame, which ends at 192, 69; lengthening the text or moving either one has to
// keep that.
constexpr ControlTemplate kServersControls[] = {
    {-1, ControlKind::StaticText, kLabel, "Server address:", 9, 8, 60, 8},
    {IDC_ADDRESS, ControlKind::Edit, kServerField, "", 9, 19, 141, 12, "Server address"},
    {-1, ControlKind::StaticText, kLabel, "Port:", 160, 8, 33, 8},
    {IDC_PORT, ControlKind::Edit, kServerField, "", 160, 19, 34, 12, "Port"},
    {-1, ControlKind::BlackFrame, kChild | SS_BLACKFRAME, "", 9, 36, 183, 33},
    {-1, ControlKind::StaticText, kLabel,
     "Enter the IP address of the local webster server as well as the port which is used to "
     "access the server.  See your admin for details.",
     16, 40, 171, 28},
    {IDC_ADD, ControlKind::PushButton, kButton, "&Add", 205, 18, 40, 14},
    {IDOK, ControlKind::PushButton, kButton, "&Ok", 205, 48, 40, 14},
    {-1, ControlKind::BlackFrame, kChild | SS_BLACKFRAME, "", 6, 77, 245, 4},
    {IDC_SERVERCOMBO, ControlKind::ComboBox, kChild | CBS_DROPDOWNLIST | WS_TABSTOP, "", 9, 90, 141,
     56, "Server box"},
    {IDC_DELETE, ControlKind::PushButton, kButton, "Delete", 179, 90, 50, 14},
};

// IDD_ABOUT: the About dialog.
constexpr ControlTemplate kAboutControls[] = {
    {-1, ControlKind::StaticText, kCentredLabel, "Lexidor client", 4, 8, 123, 9},
    {-1, ControlKind::StaticText, kCentredLabel, "Ver. 0.8", 4, 17, 123, 9},
    {-1, ControlKind::WhiteFrame, kChild | SS_WHITEFRAME, "", 54, 30, 21, 21},
    {-1, ControlKind::Icon, kChild | SS_ICON, "101", 56, 32, 16, 16},
    {-1, ControlKind::StaticText, kCentredLabel, "Written for the webster", 4, 58, 123, 9},
    {-1, ControlKind::StaticText, kCentredLabel, "dictionary protocol", 4, 67, 123, 9},
    {-1, ControlKind::BlackFrame, kChild | SS_BLACKFRAME, "", 8, 81, 114, 26},
    {-1, ControlKind::StaticText, kCentredLabel, "Qt 6 edition", 13, 85, 104, 9},
    {-1, ControlKind::StaticText, kCentredLabel, "with the websterd server", 13, 95, 105, 9},
    {IDOK, ControlKind::PushButton, kButton, "&Ok", 45, 113, 40, 14},
    {-1, ControlKind::StaticText, kCentredLabel,
     "Type a word, press Enter and read its definition. Click a word in the transcript to "
     "look it up next.",
     7, 133, 117, 51},
};

}  // namespace

// Fields are filled by position, so their order must follow DialogTemplate. The span refers to
// kMainControls without copying it, which works because the array lives as long as the program. A
// namespace-level const is local to its file by default; the extern declaration in the included
// header is what makes this one visible elsewhere. Unlike the other two templates, this one names
// a window class and leaves out WS_VISIBLE.
const DialogTemplate kMainWindowTemplate = {
    IDD_MAIN,
    "Lexidor",
    "MS Sans Serif",
    8,
    10,
    19,
    352,
    222,
    kMainControls,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME | DS_SETFONT,
    "qtmLexidor",
};

// WS_SYSMENU is absent, so the caption asks for no system menu or close box. The window class is
// left at nullptr, the standard dialog class.
const DialogTemplate kServersTemplate = {
    IDD_SERVERS,
    "Servers",
    "MS Sans Serif",
    8,
    26,
    25,
    257,
    112,
    kServersControls,
    WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME | DS_SETFONT,
};

// Dialog units scale with the font, so coordinates here, set for 10-point System, are not
// comparable with those of the two 8-point dialogs. The icon entry in kAboutControls spells its id
// as the text "101"; it must be changed by hand if IDI_APP changes.
const DialogTemplate kAboutTemplate = {
    IDD_ABOUT,
    "About Lexidor",
    "System",
    10,
    10,
    18,
    131,
    187,
    kAboutControls,
    WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME | DS_SETFONT,
};

}  // namespace lexidor
