#pragma once

// The Servers dialog: the one place where the user adds and deletes server entries. Every Add
// and Delete goes into the settings file at once; Ok, Enter and Esc only close the dialog. It
// neither validates what is typed nor connects anywhere.
//
// OPTIONSDLG is the dialog's procedure; the widgets' signals reach it as the WM_COMMAND
// notifications of the fields, buttons and server box, and the procedure alone changes the
// dialog's state.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/settings_write_failure.h"
#include "app/template_dialog.h"

namespace lexidor {

class ServersDialog final : public TemplateDialog {
    Q_OBJECT

  public:
    static constexpr std::size_t kWorkBufferSize = 512;

    // Hands out Delete's work buffer; an empty pointer when no memory can be had.
    using WorkBufferSource = std::function<std::unique_ptr<char[]>(std::size_t size)>;

    // The dialog edits the settings file at iniPath. While that holds no server list, the
    // dialog shows the servers of the system-wide file at systemIniPath (empty: none), and the
    // first Add or Delete copies them into iniPath before its own change, so that none of the
    // servers shown is lost. Without a work buffer source, Delete takes its buffer from the
    // heap. A change that does not reach the file goes to unsavedSettings, the program's one
    // report; without it, to a report of the dialog's own.
    ServersDialog(QWidget* owner, std::string iniPath, WorkBufferSource workBuffers = {},
                  UnsavedSettingsReport* unsavedSettings = nullptr, std::string systemIniPath = {});

    // True when the message was handled, false otherwise. In WM_COMMAND, wParam is the control
    // id and the high word of lParam the notification.
    bool OPTIONSDLG(unsigned message, uintptr_t wParam, intptr_t lParam);

    bool addressHasText() const { return addressHasText_; }
    bool portHasText() const { return portHasText_; }

  protected:
    void Command(int id, uint16_t notification) override;

  private:
    void OnInitDialog();
    void OnFieldChange(int id);
    void OnServerBoxSelection();
    void Add();
    void Delete();
    void RefillServerBox();
    // AdoptSystemServers before a change; false, the failure reported, when it could not.
    bool AdoptSystemServersBeforeChange(const char* what);
    void ShowMemoryError();
    void ShowNotAdded();

    std::string iniPath_;
    std::string systemIniPath_;
    WorkBufferSource workBuffers_;
    UnsavedSettingsReport ownUnsavedSettings_;
    UnsavedSettingsReport* unsavedSettings_;
    bool addressHasText_ = false;
    bool portHasText_ = false;
};

// Runs the dialog modally over owner on the settings file at iniPath, with the system-wide
// file at systemIniPath; returns 0.
int RunServersDialog(QWidget* owner, const char* iniPath,
                     UnsavedSettingsReport* unsavedSettings = nullptr,
                     const char* systemIniPath = "");

}  // namespace lexidor
