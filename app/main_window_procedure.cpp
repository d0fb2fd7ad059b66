#include "app/main_window_procedure.h"

#include <algorithm>
#include <string>
#include <vector>

#include "resources/resource_ids.h"

namespace lexidor {

namespace {
// A history item or a candidate is read into a buffer of this size.
constexpr int kTextBufferSize = 1024;

// The commands that talk to a server (a lookup, a double-click on a server) or change the
// servers, whose transcript lines the reader has to see.
bool StartsACommandThatWrites(int id, uint16_t notification) {
    if (notification == LBN_DBLCLK) {
        return id == IDC_SERVERLIST;
    }
    if (notification != BN_CLICKED) {
        return false;
    }
    switch (id) {
        case IDC_DEFINE:
        case IDC_COMPLETE:
        case IDC_ENDINGS:
        case IDC_THESAURUS:
        case IDC_SERVERS:
            return true;
        default:
            return false;
    }
}
}  // namespace

MainWindowProcedure::MainWindowProcedure(MainWindowOps& window, Host& host, Requests& requests,
                                         ConnectionManager& connection, const char* iniPath)
    : window_(window),
      host_(host),
      requests_(requests),
      connection_(connection),
      iniPath_(iniPath) {}

LRESULT MainWindowProcedure::LEXIDORPROC(unsigned message, uintptr_t wParam, intptr_t lParam) {
    if (destroyed_) {
        return 0;  // a destroyed window receives nothing more, posted notifications included
    }
    switch (message) {
        case WM_CREATE:
            // The window starts without a connection socket.
            connection_.DisconnectServer();
            return 0;
        case WM_DESTROY:
            OnDestroy();
            return 0;
        case WM_SYSCOLORCHANGE:
            window_.SystemColorsChanged();
            return DefWindowProc(message);
        case WM_COMMAND:
            return OnCommand(LowWord(static_cast<intptr_t>(wParam)), HighWord(lParam));
        case WM_APPENDTEXT:
            window_.AppendToOutputPane(reinterpret_cast<const char*>(lParam));
            return 0;
        case WM_SOCKETEVENT:
            window_.HoldOutputPaneAppends();
            connection_.OnSocketEvent(wParam, lParam);
            window_.LandHeldAppends();
            return 0;
        default:
            return DefWindowProc(message);
    }
}

LRESULT MainWindowProcedure::OnCommand(int id, uint16_t notification) {
    if (notification == BN_CLICKED && id == IDOK) {
        // Enter arrives as the OK command: it does exactly what a click on Define does.
        return LEXIDORPROC(WM_COMMAND, IDC_DEFINE, MakeCommandParam(IDC_DEFINE, BN_CLICKED));
    }
    if (StartsACommandThatWrites(id, notification)) {
        window_.EndReplyStartHold();
    }
    if (notification == BN_CLICKED) {
        switch (id) {
            case IDC_DEFINE:
                window_.PaintWithReply();
                requests_.Define();
                return 0;
            case IDC_COMPLETE:
                window_.PaintWithReply();
                requests_.Complete();
                return 0;
            case IDC_ENDINGS:
                window_.PaintWithReply();
                requests_.Endings();
                return 0;
            case IDC_THESAURUS:
                window_.PaintWithReply();
                requests_.Thesaurus();
                return 0;
            case IDC_SERVERS:
                // The open connection stays, even when its server was just deleted.
                window_.RunServersDialog();
                window_.FillServerList();
                return 0;
            case IDC_ABOUT:
                window_.RunAboutDialog();
                return 0;
            case IDC_QUIT:
                connection_.DisconnectServer();
                return LEXIDORPROC(WM_CLOSE, 0, 0);
            case IDC_NOINDEX:
                // The check box has already toggled itself.
                window_.EnableThesaurus(!host_.IsNoIndexChecked());
                return 0;
            case IDC_COPY:
                Copy();
                return 0;
            case IDC_PASTE:
                window_.PasteIntoWordBox();
                return 0;
            default:
                break;
        }
    } else if (notification == CBN_SELCHANGE && id == IDC_WORDLIST) {
        TakeChosenCandidate();
        return 0;
    } else if (notification == LBN_DBLCLK && id == IDC_SERVERLIST) {
        connection_.OnServerListDoubleClick();
        return 0;
    }
    // Escape's cancel command (2) is among these: it does nothing in the main window.
    return DefWindowProc(WM_COMMAND);
}

void MainWindowProcedure::Copy() {
    // Positions are compared whole: the transcript grows far beyond 16-bit offsets.
    const TextSelection selection = window_.OutputSelection();
    if (selection.end > selection.start) {
        window_.CopyOutputSelection();
    }
}

void MainWindowProcedure::TakeChosenCandidate() {
    const int index = window_.WordListSelection();
    if (index == -1) {
        return;
    }
    char candidate[kTextBufferSize];
    window_.GetWordListItem(index, candidate, sizeof candidate);
    host_.SetWordBoxText(candidate);
}

void MainWindowProcedure::OnDestroy() {
    SaveWindowState();
    window_.RestoreControlProcedures();
    window_.QuitMessageLoop(0);
}

void MainWindowProcedure::SaveWindowState() {
    // A window closed while minimized has no position worth keeping.
    if (!window_.IsMinimized()) {
        if (!WriteWindowPosition(iniPath_, window_.WindowTopLeft())) {
            window_.ReportUnsavedSettings("the window position");
        }
    }
    if (!WriteNoIndex(iniPath_, host_.IsNoIndexChecked())) {
        window_.ReportUnsavedSettings("the no-INDEX option");
    }

    const int count = std::min(host_.HistoryCount(), kMaxSavedWords);
    std::vector<std::string> words;
    words.reserve(static_cast<size_t>(count));
    char item[kTextBufferSize];
    for (int i = 0; i < count; ++i) {
        host_.GetHistoryItem(i, item, sizeof item);
        words.emplace_back(item);
    }
    if (!WriteWordHistory(iniPath_, words)) {
        window_.ReportUnsavedSettings("the word history");
    }
}

LRESULT MainWindowProcedure::DefWindowProc(unsigned message) {
    if (message == WM_CLOSE) {
        LEXIDORPROC(WM_DESTROY, 0, 0);
        destroyed_ = true;
        window_.DestroyWindow();
    }
    return 0;
}

}  // namespace lexidor
