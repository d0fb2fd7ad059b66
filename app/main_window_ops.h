#pragma once

// The window-side operations that the main window's procedure carries out for its life-cycle
// messages and its commands, beyond the ones the protocol code uses (protocol/host.h). The
// desktop program implements them over its widgets; each acts at once. No Qt here.

#include "settings/settings_file.h"

namespace lexidor {

// Character positions in the output pane; end is past the last selected character.
struct TextSelection {
    int start;
    int end;
};

class MainWindowOps {
  public:
    virtual ~MainWindowOps() = default;

    // WM_APPENDTEXT: the piece goes at the end of the output pane, wherever the caret was; the
    // caret ends after it and a selection in the pane is gone.
    virtual void AppendToOutputPane(const char* piece) = 0;
    // Between these two, appended pieces are held and then land together with one edit and one
    // caret move, leaving the pane as the pieces one by one would (the pieces of one socket
    // notification).
    virtual void HoldOutputPaneAppends() = 0;
    virtual void LandHeldAppends() = 0;
    // A new command has begun: the newest reply's start is no longer held in view, so that the
    // lines the command writes come into view.
    virtual void EndReplyStartHold() = 0;
    // A command is about to send a request: the lines it writes are painted together with the
    // reply's first receive when that comes soon enough.
    virtual void PaintWithReply() = 0;

    // What WM_DESTROY saves and undoes.
    virtual bool IsMinimized() = 0;
    virtual WindowPosition WindowTopLeft() = 0;  // the frame's corner, in screen pixels
    // Gives the word box and the output pane their own handling back.
    virtual void RestoreControlProcedures() = 0;
    virtual void QuitMessageLoop(int exitCode) = 0;
    // The default handling of WM_CLOSE, after WM_DESTROY has run: the window goes away.
    virtual void DestroyWindow() = 0;

    virtual void SystemColorsChanged() = 0;
    // A settings writer reported that its change, named by what, did not reach the file;
    // called right after it, while errno tells why.
    virtual void ReportUnsavedSettings(const char* what) = 0;

    // Commands.
    virtual void RunServersDialog() = 0;  // modal; returns when the dialog has closed
    virtual int FillServerList() = 0;     // the result of FillServerList: 0 without servers
    virtual void RunAboutDialog() = 0;    // modal
    virtual void EnableThesaurus(bool enabled) = 0;
    virtual TextSelection OutputSelection() = 0;
    virtual void CopyOutputSelection() = 0;  // puts the selected text on the clipboard
    virtual void PasteIntoWordBox() = 0;     // the clipboard's text at the word box's caret
    // The word list's selected line, or -1.
    virtual int WordListSelection() = 0;
    // The text of line index, at most bufferSize - 1 bytes, like Host::GetWordBoxText.
    virtual int GetWordListItem(int index, char* buffer, int bufferSize) = 0;
};

}  // namespace lexidor
