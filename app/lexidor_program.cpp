#include "app/lexidor_program.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/dialog_keyboard.h"
#include "app/exit_save.h"
#include "app/filters/input_proc.h"
#include "app/filters/output_proc.h"
#include "app/list_controls.h"
#include "app/main_window.h"
#include "app/message_adapter.h"
#include "app/qt_socket_watcher.h"
#include "app/termination_signals.h"
#include "app/three_d_look.h"
#include "app/widget_host.h"
#include "app/window_operations.h"
#include "resources/resource_ids.h"
#include "settings/settings_file.h"
#include "settings/settings_location.h"

namespace lexidor {

namespace {

constexpr uint16_t kSocketsVersion = 0x0101;  // 1.1: low byte major, high byte minor

std::string SettingsPath(const StartupOptions& options) {
    return options.iniPath.empty() ? LocateSettingsFile(ExecutablePath(), options.installFolder)
                                   : options.iniPath;
}

// The 3-D look lasts exactly as long as the program's window.
struct ThreeDLookRegistration {
    ThreeDLookRegistration() { RegisterThreeDLook(); }
    ~ThreeDLookRegistration() { UnregisterThreeDLook(); }
    ThreeDLookRegistration(const ThreeDLookRegistration&) = delete;
    ThreeDLookRegistration& operator=(const ThreeDLookRegistration&) = delete;
};

void ShowSocketsError(QWidget& owner, const char* text) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Winsock Error"), QString::fromUtf8(text),
                    QMessageBox::Ok, &owner);
    box.exec();
}

}  // namespace

// Built in the order they need each other, each handed the parts it uses; none holds the whole
// to reach another later. The one loop, the procedure reaching the window through parts that
// send their messages through the adapter, is closed once the procedure exists, before any
// message is sent.
struct LexidorProgram::Parts {
    Parts(LexidorProgram& program, const char* iniPath, const StartupOptions& options)
        : adapter(window),
          watcher(adapter),
          sockets(&watcher, options.socketWaitLimit, options.resolver),
          host(window, AppendThrough(adapter)),
          core(host, iniPath, sockets, adapter, options.systemIniPath.c_str()),
          operations(window, iniPath, options.systemIniPath.c_str(),
                     ProgramHooks{[&program] { program.RestoreControlProcedures(); },
                                  [&program](int exitCode) { program.QuitMessageLoop(exitCode); }}),
          procedure(operations, host, core.requests, core.connection, iniPath),
          keyboard(window, ClickThrough(adapter)) {
        adapter.RouteMessagesTo(procedure);
    }

    // Each transcript piece goes to the procedure as WM_APPENDTEXT, sent at once.
    static std::function<void(const char*)> AppendThrough(MessageAdapter& adapter) {
        return [&adapter](const char* piece) {
            adapter.SendMessage(WM_APPENDTEXT, 0, reinterpret_cast<intptr_t>(piece));
        };
    }
    // The keyboard's OK and cancel commands, as their buttons would send them.
    static std::function<void(int)> ClickThrough(MessageAdapter& adapter) {
        return [&adapter](int id) { adapter.SendCommand(id, BN_CLICKED); };
    }

    // Before the window, which takes the application's style as it is made.
    ThreeDLookRegistration look;
    MainWindow window;
    MessageAdapter adapter;
    QtSocketWatcher watcher;
    wsock::SocketsLayer sockets;
    WidgetHost host;
    DictionaryClient core;
    WindowOperations operations;
    MainWindowProcedure procedure;
    DialogKeyboard keyboard;
    std::unique_ptr<InputProc> inputProc;
    std::unique_ptr<OutputProc> outputProc;
};

LexidorProgram::LexidorProgram(std::string iniPath, StartupOptions options)
    : iniPath_(std::move(iniPath)), options_(std::move(options)) {}

LexidorProgram::~LexidorProgram() {
    // A connection still open after the loop is closed without a word.
    parts_->core.connection.DisconnectServer();
    if (socketsStarted_) {
        if (options_.cleanUpSockets) {
            options_.cleanUpSockets();
        } else {
            parts_->sockets.WSACleanup();
        }
    }
    // The parts go in reverse order, the 3-D look last.
}

std::unique_ptr<LexidorProgram> StartLexidor(StartupOptions options) {
    std::string iniPath = SettingsPath(options);
    std::unique_ptr<LexidorProgram> program(
        new LexidorProgram(std::move(iniPath), std::move(options)));
    // The look is registered before the window is made; the window is made hidden.
    program->parts_ = std::make_unique<LexidorProgram::Parts>(*program, program->iniPath_.c_str(),
                                                              program->options_);
    program->SendMessage(WM_CREATE, 0, 0);
    ApplyThreeDLook(&program->window());
    program->SubclassControls();
    program->RestoreSettings();
    program->window().show();
    if (!program->StartSockets()) {
        return program;
    }
    program->EnsureServers();
    program->readyForMessageLoop_ = true;
    return program;
}

int WINMAIN(StartupOptions options) {
    // Only the window's destruction ends the run, not the closing of its last window.
    QApplication::setQuitOnLastWindowClosed(false);
    std::unique_ptr<LexidorProgram> program = StartLexidor(std::move(options));
    if (!program->ReadyForMessageLoop()) {
        return 1;
    }
    // A kill, a closed terminal or Ctrl+C closes the window as Quit does, which saves the
    // history and the window's place.
    const TerminationSignals stopSignals([&program] { program->Quit(); });
    // A display that goes away ends the process from inside the loop (Qt's X11 platform calls
    // exit()); the window's state is written then as its destruction would have written it.
    const ExitTimeSave saveAtExit([&program] { program->SaveBeforeExit(); });
    return program->RunMessageLoop();
}

int LexidorProgram::RunMessageLoop() {
    if (!quitRequested_) {
        loopRunning_ = true;
        QApplication::exec();
        loopRunning_ = false;
    }
    return exitCode_;
}

void LexidorProgram::SubclassControls() {
    QPushButton* define = defineButton();
    parts_->inputProc = std::make_unique<InputProc>(*wordBox(), [define] { define->click(); });
    parts_->outputProc = std::make_unique<OutputProc>(*outputPane(), *wordBox());
    // The word box's filter takes Enter itself and clicks Define.
    parts_->keyboard.Exempt(wordBox());
}

void LexidorProgram::RestoreControlProcedures() {
    parts_->keyboard.Exempt(nullptr);
    parts_->inputProc.reset();
    parts_->outputProc.reset();
}

void LexidorProgram::QuitMessageLoop(int exitCode) {
    quitRequested_ = true;
    exitCode_ = exitCode;
    // Outside the loop there is nothing to end; the loop is then not entered at all.
    if (loopRunning_) {
        QApplication::exit(exitCode);
    }
}

void LexidorProgram::RestoreSettings() {
    const char* path = iniPath_.c_str();
    if (const std::optional<WindowPosition> position = ReadWindowPosition(path)) {
        window().move(position->x, position->y);
    }
    const bool noIndex = ReadNoIndex(path);
    window().noIndexBox()->setChecked(noIndex);
    parts_->operations.EnableThesaurus(!noIndex);
    ComboBoxControl history(wordBox());
    for (const std::string& word : ReadWordHistory(path)) {
        history.SendListMessage(CB_ADDSTRING, word.c_str());
    }
}

bool LexidorProgram::StartSockets() {
    wsock::WSADATA data{};
    const int started = options_.startSockets ? options_.startSockets(kSocketsVersion, &data)
                                              : parts_->sockets.WSAStartup(kSocketsVersion, &data);
    if (started != 0) {
        ShowSocketsError(window(), "Could not find winsock.dll!");
        return false;
    }
    socketsStarted_ = true;
    if (data.wVersion != kSocketsVersion) {
        ShowSocketsError(window(), "Wrong winsock version");
        return false;
    }
    return true;
}

void LexidorProgram::EnsureServers() {
    if (parts_->operations.FillServerList() == 0) {
        parts_->adapter.SendCommand(IDC_SERVERS, BN_CLICKED);
        parts_->operations.FillServerList();
    }
}

MainWindow& LexidorProgram::window() {
    return parts_->window;
}
QComboBox* LexidorProgram::wordBox() {
    return parts_->window.wordBox();
}
QPlainTextEdit* LexidorProgram::outputPane() {
    return parts_->window.outputPane();
}
QPushButton* LexidorProgram::defineButton() {
    return parts_->window.button(IDC_DEFINE);
}
DictionaryClient& LexidorProgram::core() {
    return parts_->core;
}
Host& LexidorProgram::host() {
    return parts_->host;
}

void LexidorProgram::Quit() {
    parts_->adapter.SendCommand(IDC_QUIT, BN_CLICKED);
}

void LexidorProgram::SaveBeforeExit() {
    if (quitRequested_) {
        return;
    }
    parts_->operations.ReportUnsavedSettingsOnStandardErrorOnly();
    parts_->procedure.SaveWindowState();
}

LRESULT LexidorProgram::SendMessage(unsigned message, uintptr_t wParam, intptr_t lParam) {
    return parts_->adapter.SendMessage(message, wParam, lParam);
}

}  // namespace lexidor
