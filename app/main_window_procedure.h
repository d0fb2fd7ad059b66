#pragma once

// LEXIDORPROC, the main window's procedure: takes each message of the main window with its
// numbers (protocol/window_messages.h) and routes it to the code that handles it: the life-cycle
// messages, the commands, the appended transcript and the socket notification. Messages it
// does not handle get the default handling, which only acts on WM_CLOSE (the window is
// destroyed). It owns no widget: the window side is reached through MainWindowOps and Host.
// No Qt here.

#include "app/main_window_ops.h"
#include "net/connection_manager.h"
#include "protocol/host.h"
#include "protocol/requests.h"
#include "protocol/window_messages.h"

namespace lexidor {

class MainWindowProcedure {
  public:
    // iniPath is the settings file that WM_DESTROY writes.
    MainWindowProcedure(MainWindowOps& window, Host& host, Requests& requests,
                        ConnectionManager& connection, const char* iniPath);

    LRESULT LEXIDORPROC(unsigned message, uintptr_t wParam, intptr_t lParam);

    // WM_DESTROY's writes alone (position, no-INDEX option, history), for a run that ends
    // without its window being destroyed.
    void SaveWindowState();

  private:
    LRESULT OnCommand(int id, uint16_t notification);
    void OnDestroy();
    void Copy();
    void TakeChosenCandidate();
    LRESULT DefWindowProc(unsigned message);

    MainWindowOps& window_;
    Host& host_;
    Requests& requests_;
    ConnectionManager& connection_;
    const char* iniPath_;
    bool destroyed_ = false;
};

}  // namespace lexidor
