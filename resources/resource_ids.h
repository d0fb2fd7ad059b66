#pragma once

// The numbers by which the program addresses its dialog templates, icons and controls. The
// templates themselves are in resources/dialog_template.h. No Qt here.

namespace lexidor {

// Dialog templates.
constexpr int IDD_MAIN = 100;
constexpr int IDD_SERVERS = 101;
constexpr int IDD_ABOUT = 102;

// Icons: the program file's (a closed book) and the window's (an open book).
constexpr int IDI_PROGRAM = 100;
constexpr int IDI_APP = 101;

// Commands every dialog knows.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// The main window.
constexpr int IDC_STATUS = 101;
constexpr int IDC_WORD = 102;
constexpr int IDC_OUTPUT = 103;
constexpr int IDC_SERVERLIST = 104;
constexpr int IDC_DEFINE = 105;
constexpr int IDC_COMPLETE = 106;
constexpr int IDC_ENDINGS = 107;
constexpr int IDC_THESAURUS = 108;
constexpr int IDC_SERVERS = 109;
constexpr int IDC_ABOUT = 110;
constexpr int IDC_QUIT = 111;
constexpr int IDC_WORDLIST = 112;
constexpr int IDC_NOINDEX = 113;
constexpr int IDC_COPY = 114;
constexpr int IDC_PASTE = 115;

// The Servers dialog.
constexpr int IDC_ADDRESS = 201;
constexpr int IDC_PORT = 202;
constexpr int IDC_ADD = 203;
constexpr int IDC_SERVERCOMBO = 204;
constexpr int IDC_DELETE = 205;

}  // namespace lexidor
