#pragma once

// The window operations through which the protocol, connection and request code reach the
// screen. The desktop program implements them over its widgets; tests implement them as a
// recorder. Every operation acts at once and copies any text it is given, so callers may reuse
// their buffers as soon as it returns. Texts are 8-bit bytes, NUL-terminated.
//
// This interface knows nothing of Qt, sockets or the settings file.

namespace lexidor {

class Host {
  public:
    virtual ~Host() = default;

    // Appends one piece of transcript at the end of the output pane, wherever the user's caret
    // or selection is. The piece is valid only during the call.
    virtual void AppendText(const char* piece) = 0;

    virtual void SetStatusText(const char* text) = 0;
    virtual void SetWordBoxText(const char* text) = 0;
    virtual void SetCaption(const char* text) = 0;
    virtual void AlertBeep() = 0;

    // The word list: emptied, or given one more item at its end, after which its first item is
    // selected (a selection made by the program does not touch the word box).
    virtual void ResetWordList() = 0;
    virtual void AddCandidateWord(const char* word) = 0;

    // Copies at most size - 1 characters of the word box's text and a NUL into buffer and
    // returns the number of characters copied (0 for an empty box).
    virtual int GetWordBoxText(char* buffer, int size) = 0;
    virtual bool IsNoIndexChecked() = 0;

    // The word history: the items of the word box's own list, newest first.
    virtual int HistoryCount() = 0;
    // Copies item index like GetWordBoxText; gives the empty text for an index out of range.
    virtual int GetHistoryItem(int index, char* buffer, int size) = 0;
    virtual void InsertHistoryItem(int index, const char* word) = 0;

    // The selected line of the server list, or -1 when none is selected.
    virtual int GetServerListSelection() = 0;
};

}  // namespace lexidor
