/*
 * Carries out what the main window's procedure asks for by passing each request to the widget,
 * helper object or program hook that does it. Transcript text goes through one pane writer, whose
 * hold, land and end-of-hold calls act on the same state, while a separate pacer decides about
 * repaints. Lost settings from the window and from its Servers dialog share one report object, so
 * they count as one run of failures.
 */
#include "app/window_operations.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/about_dialog/about_dialog.h"
#include "app/control_text.h"
#include "app/list_controls.h"
#include "app/servers_dialog.h"
#include "app/three_d_look.h"
#include "resources/resource_ids.h"
#include "settings/fill_server_list.h"

namespace lexidor {

// Both paths are kept as bare pointers, so the caller's strings must outlive this object, as must
// the window.
WindowOperations::WindowOperations(MainWindow& window, const char* iniPath,
                                   const char* systemIniPath, ProgramHooks hooks)
    : window_(window),
      iniPath_(iniPath),
      systemIniPath_(systemIniPath),
      hooks_(std::move(hooks)),
      outputPane_(*window.outputPane()),
      repaints_(window),
      unsavedSettings_(&window) {}

void WindowOperations::AppendToOutputPane(const char* piece) {
    outputPane_.Append(piece);
}

void WindowOperations::HoldOutputPaneAppends() {
    outputPane_.Hold();
}

// The held text lands first; the pacing is for the repaint that follows it.
void WindowOperations::LandHeldAppends() {
    outputPane_.Land();
    repaints_.PaceNextRepaint();
}

void WindowOperations::EndReplyStartHold() {
    outputPane_.EndReplyStartHold();
}

void WindowOperations::PaintWithReply() {
    repaints_.AwaitReply();
}

bool WindowOperations::IsMinimized() {
    return window_.isMinimized();
}

// Measured with the window frame included, unlike geometry(), which leaves the title bar and
// borders out.
WindowPosition WindowOperations::WindowTopLeft() {
    const QPoint corner = window_.frameGeometry().topLeft();
    return WindowPosition{corner.x(), corner.y()};
}

void WindowOperations::RestoreControlProcedures() {
    hooks_.restoreControlProcedures();
}

void WindowOperations::QuitMessageLoop(int exitCode) {
    hooks_.quitMessageLoop(exitCode);
}

// Only hides the window: the widgets live on, so the other operations still have them to work
// with.
void WindowOperations::DestroyWindow() {
    window_.hide();
}

void WindowOperations::SystemColorsChanged() {
    ThreeDColorChange();
}

void WindowOperations::ReportUnsavedSettings(const char* what) {
    unsavedSettings_.Report(iniPath_, what);
}

// The leading :: is needed because the member's name hides the free function's.
void WindowOperations::RunServersDialog() {
    ::lexidor::RunServersDialog(&window_, iniPath_, &unsavedSettings_, systemIniPath_);
}

int WindowOperations::FillServerList() {
    ListBoxControl serverList(window_.serverList());
    return ::lexidor::FillServerList(serverList, LB_ADDSTRING, iniPath_, systemIniPath_);
}

void WindowOperations::RunAboutDialog() {
    ::lexidor::RunAboutDialog(&window_);
}

void WindowOperations::EnableThesaurus(bool enabled) {
    window_.button(IDC_THESAURUS)->setEnabled(enabled);
}

// Start never exceeds end, whichever way the user dragged: from 12 back to 5 gives 5 and 12. Equal
// values mean that nothing is selected.
TextSelection WindowOperations::OutputSelection() {
    const QTextCursor cursor = window_.outputPane()->textCursor();
    return TextSelection{cursor.selectionStart(), cursor.selectionEnd()};
}

void WindowOperations::CopyOutputSelection() {
    window_.outputPane()->copy();
}

// Replaces the selected text, if any, and passes through the field's validator if it has one,
// which may refuse the paste.
void WindowOperations::PasteIntoWordBox() {
    window_.wordBox()->lineEdit()->paste();
}

// Gives -1 when no item is chosen; GetWordListItem finds an empty text for that index.
int WindowOperations::WordListSelection() {
    return window_.wordList()->currentIndex();
}

int WindowOperations::GetWordListItem(int index, char* buffer, int bufferSize) {
    return CopyControlText(window_.wordList()->itemText(index), buffer, bufferSize);
}

}  // namespace lexidor
