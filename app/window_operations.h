#pragma once

// The main window procedure's own operations (app/main_window_ops.h) over the widgets: the
// output pane's append, the saved state, the dialogs, the clipboard and the word list. What
// belongs to the program's run rather than to the window (taking the event filters off the two
// controls, ending the message loop) is handed to the caller's hooks.

#include <functional>

#include "app/main_window.h"
#include "app/main_window_ops.h"
#include "app/output_pane_writer.h"
#include "app/repaint_pacer.h"
#include "app/settings_write_failure.h"

namespace lexidor {

struct ProgramHooks {
    std::function<void()> restoreControlProcedures;
    std::function<void(int exitCode)> quitMessageLoop;
};

class WindowOperations final : public MainWindowOps {
  public:
    // iniPath: the settings file of the Servers dialog and of the server list; systemIniPath:
    // the system-wide one whose servers stand in while iniPath names none (empty: none).
    WindowOperations(MainWindow& window, const char* iniPath, const char* systemIniPath,
                     ProgramHooks hooks);

    void AppendToOutputPane(const char* piece) override;
    void HoldOutputPaneAppends() override;
    void LandHeldAppends() override;
    void EndReplyStartHold() override;
    void PaintWithReply() override;
    bool IsMinimized() override;
    WindowPosition WindowTopLeft() override;
    void RestoreControlProcedures() override;
    void QuitMessageLoop(int exitCode) override;
    void DestroyWindow() override;
    void SystemColorsChanged() override;
    void ReportUnsavedSettings(const char* what) override;
    void RunServersDialog() override;
    int FillServerList() override;
    void RunAboutDialog() override;
    void EnableThesaurus(bool enabled) override;
    TextSelection OutputSelection() override;
    void CopyOutputSelection() override;
    void PasteIntoWordBox() override;
    int WordListSelection() override;
    int GetWordListItem(int index, char* buffer, int bufferSize) override;

    // For the end of a run whose display is gone: no message box any more.
    void ReportUnsavedSettingsOnStandardErrorOnly() {
        unsavedSettings_.ReportOnStandardErrorOnly();
    }

  private:
    MainWindow& window_;
    const char* iniPath_;
    const char* systemIniPath_;
    ProgramHooks hooks_;
    OutputPaneWriter outputPane_;
    RepaintPacer repaints_;
    // One for the window and its Servers dialog: the first failure of the run opens the box.
    UnsavedSettingsReport unsavedSettings_;
};

}  // namespace lexidor
