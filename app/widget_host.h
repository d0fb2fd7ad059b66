#pragma once

// The Host that the protocol, request and connection code use, over the main window's widgets.
// Transcript pieces are not written here: each goes to the main window's procedure as
// WM_APPENDTEXT, sent at once, whose handler appends it. The word list's program-made changes
// never reach the word box: only a choice of the user's activates an item.

#include <functional>

#include "app/main_window.h"
#include "protocol/host.h"

namespace lexidor {

class WidgetHost final : public Host {
  public:
    // appendText sends one piece to the main window's procedure and returns when it is handled.
    WidgetHost(MainWindow& window, std::function<void(const char* piece)> appendText);

    void AppendText(const char* piece) override;
    void SetStatusText(const char* text) override;
    void SetWordBoxText(const char* text) override;
    void SetCaption(const char* text) override;
    void AlertBeep() override;
    void ResetWordList() override;
    void AddCandidateWord(const char* word) override;
    int GetWordBoxText(char* buffer, int size) override;
    bool IsNoIndexChecked() override;
    int HistoryCount() override;
    int GetHistoryItem(int index, char* buffer, int size) override;
    void InsertHistoryItem(int index, const char* word) override;
    int GetServerListSelection() override;

  private:
    MainWindow& window_;
    std::function<void(const char*)> appendText_;
};

}  // namespace lexidor
