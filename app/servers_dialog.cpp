/*
 * Runs the dialog that edits the server list in the settings file. Signals from the widgets become
 * Command calls, which OPTIONSDLG sorts by notification and then by control id before calling the
 * handler. The two text flags decide whether Add is enabled, and the server box's selection
 * enables Delete. A change first makes sure that the file has a list of its own, then writes, then
 * refills the box from the file, so the box shows stored entries and not a copy kept in memory.
 */
#include "app/servers_dialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <cstring>
#include <new>

#include "app/control_text.h"
#include "app/list_controls.h"
#include "app/settings_write_failure.h"
#include "app/three_d_look.h"
#include "protocol/window_messages.h"
#include "resources/resource_ids.h"
#include "settings/fill_server_list.h"
#include "settings/settings_file.h"

namespace lexidor {
namespace {

constexpr std::size_t kTextLimit = 512;  // every text read from a control

// The nothrow form gives null when memory runs out, which is what Delete tests for. The bytes are
// uninitialised, so the caller has to write them before reading.
std::unique_ptr<char[]> HeapWorkBuffer(std::size_t size) {
    return std::unique_ptr<char[]>(new (std::nothrow) char[size]);
}

}  // namespace

// An empty buffer source is replaced by the heap one and a null report by the dialog's own, so the
// handlers use both without checking.
ServersDialog::ServersDialog(QWidget* owner, std::string iniPath, WorkBufferSource workBuffers,
                             UnsavedSettingsReport* unsavedSettings, std::string systemIniPath)
    : TemplateDialog(kServersTemplate, owner),
      iniPath_(std::move(iniPath)),
      systemIniPath_(std::move(systemIniPath)),
      workBuffers_(workBuffers ? std::move(workBuffers) : WorkBufferSource(HeapWorkBuffer)),
      ownUnsavedSettings_(this),
      unsavedSettings_(unsavedSettings != nullptr ? unsavedSettings : &ownUnsavedSettings_) {
    // Every change of a field's text counts, the program's own included: emptying the fields
    // after an Add is what disables Add again.
    for (const int id : {IDC_ADDRESS, IDC_PORT}) {
        connect(built().control<QLineEdit>(id), &QLineEdit::textChanged, this,
                [this, id] { Command(id, EN_CHANGE); });
    }
    // A choice of the user's, by mouse or keys; the program's own refills send nothing.
    connect(built().control<QComboBox>(IDC_SERVERCOMBO), &QComboBox::activated, this,
            [this] { Command(IDC_SERVERCOMBO, CBN_SELCHANGE); });

    // Runs after the connections are made and, through OnInitDialog, sets the starting state
    // before the dialog is shown.
    if (OPTIONSDLG(WM_INITDIALOG, 0, 0)) {
        built().firstTabStop()->setFocus();
    }
}

bool ServersDialog::OPTIONSDLG(unsigned message, uintptr_t wParam, intptr_t lParam) {
    if (message == WM_INITDIALOG) {
        OnInitDialog();
        return true;
    }
    if (message != WM_COMMAND) {
        return false;
    }
    const int id = static_cast<int>(wParam);
    switch (HighWord(lParam)) {
        case BN_CLICKED:
            switch (id) {
                case IDOK:
                case IDCANCEL:
                    // Both buttons end with the same result: changes are already in the file, so
                    // Cancel has nothing to undo.
                    done(0);
                    return true;
                case IDC_ADD:
                    Add();
                    return true;
                case IDC_DELETE:
                    Delete();
                    return true;
                default:
                    return false;
            }
        case EN_CHANGE:
            // OnFieldChange takes every id other than IDC_ADDRESS for the port, so other ids must
            // be stopped here.
            if (id != IDC_ADDRESS && id != IDC_PORT) {
                return false;
            }
            OnFieldChange(id);
            return true;
        case CBN_SELCHANGE:
            if (id != IDC_SERVERCOMBO) {
                return false;
            }
            OnServerBoxSelection();
            return true;
        default:
            return false;
    }
}

// Packs the parameters the way OPTIONSDLG unpacks them: IDC_ADD with BN_CLICKED, for example, ends
// in Add. The result is dropped, so a notification nobody handles has no effect.
void ServersDialog::Command(int id, uint16_t notification) {
    OPTIONSDLG(WM_COMMAND, static_cast<uintptr_t>(id), MakeCommandParam(id, notification));
}

void ServersDialog::OnInitDialog() {
    ApplyThreeDLook(this);
    addressHasText_ = false;
    portHasText_ = false;
    built().control(IDC_ADD)->setEnabled(false);
    built().control(IDC_DELETE)->setEnabled(false);
    RefillServerBox();
}

void ServersDialog::OnFieldChange(int id) {
    // Blanks count as text.
    const bool hasText = !built().control<QLineEdit>(id)->text().isEmpty();
    (id == IDC_ADDRESS ? addressHasText_ : portHasText_) = hasText;
    // Only the changed field's flag is new; the other dates from its own last change. An address
    // with an empty port gives true && false, and the first character typed into the port then
    // enables Add.
    built().control(IDC_ADD)->setEnabled(addressHasText_ && portHasText_);
}

void ServersDialog::OnServerBoxSelection() {
    const bool hasText = !built().control<QComboBox>(IDC_SERVERCOMBO)->currentText().isEmpty();
    built().control(IDC_DELETE)->setEnabled(hasText);
}

void ServersDialog::Add() {
    auto* address = built().control<QLineEdit>(IDC_ADDRESS);
    auto* port = built().control<QLineEdit>(IDC_PORT);
    const std::string addressText = ControlTextBytes(address->text(), kTextLimit);
    const std::string portText = ControlTextBytes(port->text(), kTextLimit);
    // An entry that was not written keeps its fields, so that nothing typed is lost.
    if (!CanStoreServerEntry(addressText.c_str(), portText.c_str())) {
        ShowNotAdded();
        return;
    }
    // Comes after the check, so that a refused entry copies nothing, and before the write, because
    // a list in iniPath takes the place of the system-wide one: without the copy, the new server
    // would be the only one left in the box.
    if (!AdoptSystemServersBeforeChange("the new server")) {
        return;
    }
    if (!AddServerEntry(iniPath_.c_str(), addressText.c_str(), portText.c_str())) {
        unsavedSettings_->Report(iniPath_.c_str(), "the new server");
        return;
    }
    // Reached only once the entry is written. Each clear sends EN_CHANGE at once: the first sets
    // addressHasText_ to false and disables Add, the second does the same for portHasText_.
    address->clear();
    port->clear();
    RefillServerBox();
}

void ServersDialog::Delete() {
    // Taken before anything is changed, so a failure leaves the file, the box and its selection as
    // they were.
    const std::unique_ptr<char[]> selected = workBuffers_(kWorkBufferSize);
    if (!selected) {
        ShowMemoryError();
        return;
    }
    const std::string text = ControlTextBytes(
        built().control<QComboBox>(IDC_SERVERCOMBO)->currentText(), kWorkBufferSize);
    std::memcpy(selected.get(), text.c_str(), text.size() + 1);
    // A refill clears the selection without sending CBN_SELCHANGE, so Delete can still be enabled,
    // and clicked, when the box has no current text.
    if (selected[0] == '\0') {
        return;  // no line selected
    }
    // Every entry that holds the address goes, and the count is what is left, so that neither
    // a second entry of the same address nor a stale one behind the kept entries stays counted.
    if (AdoptSystemServersBeforeChange("the deleted server") &&
        !DeleteServerEntries(iniPath_.c_str(), selected.get())) {
        // Reached only when the copying worked and the deletion did not; a failed copy has already
        // made its own report, so one click never gives two.
        unsavedSettings_->Report(iniPath_.c_str(), "the deleted server");
    }
    // Runs after a failure too, so the box goes back to what the files hold.
    RefillServerBox();
}

bool ServersDialog::AdoptSystemServersBeforeChange(const char* what) {
    if (AdoptSystemServers(iniPath_.c_str(), systemIniPath_.c_str())) {
        return true;
    }
    // The report names the user's change rather than the copying, since that change is what did
    // not get stored.
    unsavedSettings_->Report(iniPath_.c_str(), what);
    return false;
}

void ServersDialog::RefillServerBox() {
    // The reset empties the selection and the adds keep it empty: no line is selected after.
    ComboBoxControl control(built().control<QComboBox>(IDC_SERVERCOMBO));
    // Both paths are passed on each refill, so the box moves from the system-wide list to the
    // file's own as soon as a first change has created one.
    FillServerList(control, CB_ADDSTRING, iniPath_.c_str(), systemIniPath_.c_str());
}

void ServersDialog::ShowMemoryError() {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Memory Error"),
                    QStringLiteral("Error: not enough memory!"), QMessageBox::Ok, this);
    box.exec();
}

void ServersDialog::ShowNotAdded() {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Servers"),
                    QStringLiteral("The server was not added: the settings file cannot keep an "
                                   "address or a port with a line break in it."),
                    QMessageBox::Ok, this);
    box.exec();
}

int RunServersDialog(QWidget* owner, const char* iniPath, UnsavedSettingsReport* unsavedSettings,
                     const char* systemIniPath) {
    // A std::string must not be built from a null pointer, so null paths become empty ones. The
    // empty braces select the heap buffer.
    ServersDialog dialog(owner, iniPath != nullptr ? iniPath : "", {}, unsavedSettings,
                         systemIniPath != nullptr ? systemIniPath : "");
    dialog.exec();
    return 0;
}

}  // namespace lexidor
