#pragma once

// The running program: WINMAIN's start-up, message loop and shutdown, and the one application
// context that holds every part of the program for the run (the main window and its
// procedure, the widgets' host, the client core, the message adapter, the keyboard interface,
// the socket watcher and the two event filters).
//
// Start-up, in this order: the 3-D look registered, the main window created hidden (it receives
// WM_CREATE), the word box and the output pane put behind their event filters, the settings
// path made, position, no-INDEX option and word history restored, the window shown, the
// sockets started and their version checked, the server list filled and, with no server
// configured, the Servers dialog run. No connection is opened. The message loop is Qt's; the
// window's destruction (WM_DESTROY) saves the state and ends it. Destroying the context closes
// a connection still open without a message, cleans up the sockets and unregisters the look.
//
// For tests: StartLexidor runs the start-up on a given settings file (and, if wished, a
// stand-in for the sockets start-up) and returns the context with the window shown, without
// entering the message loop; the test drives the window with its own event processing and
// destroys the context when done. A modal dialog that the start-up opens (Servers, or a
// message box) has to be closed by the test, e.g. from a timer, for StartLexidor to return.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "app/main_window_procedure.h"
#include "net/dictionary_client.h"
#include "net/wsock.h"

class QComboBox;
class QPlainTextEdit;
class QPushButton;

namespace lexidor {

class MainWindow;

struct StartupOptions {
    // The settings file; empty for the one LocateSettingsFile chooses (beside the executable
    // when it can be written there and it is not installFolder).
    std::string iniPath;
    // The folder the build installs the program into (absolute); empty for none.
    std::string installFolder;
    // The system-wide settings file whose servers stand in while the settings file names none;
    // empty for none.
    std::string systemIniPath;
    // Stand-ins for the sockets start-up and clean-up, for start-ups that are to fail; empty
    // for the program's own sockets layer, which a stand-in leaves unstarted. A clean-up
    // follows only a start-up that returned 0.
    std::function<int(uint16_t versionRequested, wsock::WSADATA* data)> startSockets;
    std::function<int()> cleanUpSockets;
    // How long a connect, a send or a host-name lookup may wait.
    std::chrono::milliseconds socketWaitLimit = wsock::SocketsLayer::kWaitLimit;
    // The lookups behind the sockets layer; empty for the system's own.
    wsock::Resolver resolver;
};

class LexidorProgram;

// Runs the start-up. The result is never null; see ReadyForMessageLoop.
std::unique_ptr<LexidorProgram> StartLexidor(StartupOptions options = {});

// The whole run: start-up, message loop, shutdown. Returns the exit code: 0 after a normal
// end, 1 when the sockets could not be started in the version the program needs.
int WINMAIN(StartupOptions options = {});

class LexidorProgram {
  public:
    ~LexidorProgram();
    LexidorProgram(const LexidorProgram&) = delete;
    LexidorProgram& operator=(const LexidorProgram&) = delete;

    // False when the start-up stopped at the sockets (its message box shown): the message
    // loop is not entered.
    bool ReadyForMessageLoop() const { return readyForMessageLoop_; }
    // True once the window's destruction has ended the message loop.
    bool QuitRequested() const { return quitRequested_; }

    // Runs Qt's event loop until the window is destroyed; returns the exit code.
    int RunMessageLoop();

    MainWindow& window();
    QComboBox* wordBox();
    QPlainTextEdit* outputPane();
    QPushButton* defineButton();
    DictionaryClient& core();
    // The window operations that the protocol code uses, over these widgets.
    Host& host();
    // The Quit command, as its button gives it.
    void Quit();
    // What the window's destruction writes, for a process that ends while the window is still
    // there (its display gone); failures go to the standard error stream. Nothing once the
    // window has been destroyed.
    void SaveBeforeExit();
    // Sends one message to the main window's procedure and returns its result.
    LRESULT SendMessage(unsigned message, uintptr_t wParam, intptr_t lParam);

  private:
    friend std::unique_ptr<LexidorProgram> StartLexidor(StartupOptions options);
    struct Parts;

    // iniPath: the settings file the run uses, chosen from options.iniPath.
    LexidorProgram(std::string iniPath, StartupOptions options);
    void SubclassControls();
    void RestoreControlProcedures();
    void QuitMessageLoop(int exitCode);
    void RestoreSettings();
    bool StartSockets();
    void EnsureServers();

    const std::string iniPath_;
    StartupOptions options_;
    std::unique_ptr<Parts> parts_;
    bool socketsStarted_ = false;
    bool readyForMessageLoop_ = false;
    bool loopRunning_ = false;
    bool quitRequested_ = false;
    int exitCode_ = 0;
};

}  // namespace lexidor
