#pragma once

// A Host for tests: it records every operation, in order, as an event (kind and text), and
// keeps the state those operations leave behind (status text, word box, caption, transcript,
// word list, beeps, history) where a test can look at it. The inputs that the program reads
// (word box text, history items, the no-INDEX box, the server list's selection) are plain
// members that a test sets beforehand; setting them records nothing.
//
// RecordingServerLink (recording_server_link.h) can write into the same event log, so that a
// test sees requests and closes in their order among the window operations.

#include <ostream>
#include <string>
#include <vector>

#include "protocol/host.h"

namespace lexidor {

enum class HostEventKind {
    // Operations that change what the window shows.
    kAppendText,
    kSetStatusText,
    kSetWordBoxText,
    kSetCaption,
    kAlertBeep,
    kResetWordList,
    kAddCandidateWord,
    kInsertHistoryItem,
    // Queries, recorded so that a test can tell when something was read.
    kGetWordBoxText,
    kIsNoIndexChecked,
    kHistoryCount,
    kGetHistoryItem,
    kGetServerListSelection,
    // Operations of a RecordingServerLink that shares the log.
    kSendRequest,
    kCloseServer,
};

const char* HostEventKindName(HostEventKind kind);
bool IsQuery(HostEventKind kind);

struct HostEvent {
    HostEventKind kind;
    std::string text;  // the text given or, for a query, the answer; empty where there is none
    int index = 0;     // the item index of kInsertHistoryItem and kGetHistoryItem

    bool operator==(const HostEvent&) const = default;
};

// Lets test frameworks print events in failure messages.
void PrintTo(const HostEvent& event, std::ostream* out);
std::ostream& operator<<(std::ostream& out, const HostEvent& event);

class RecordingHost : public Host {
  public:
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

    void Record(HostEventKind kind, std::string text = {}, int index = 0);

    // The events without the queries: what the program did, not what it looked at.
    std::vector<HostEvent> Changes() const;

    std::vector<HostEvent> events;

    // Left behind by the operations.
    std::string statusText;
    std::string caption;
    std::string transcript;           // every piece, joined
    std::vector<std::string> pieces;  // each AppendText on its own
    std::vector<std::string> wordList;
    int wordListSelection = -1;  // the selected item of the word list, -1 for none
    int beepCount = 0;

    // Set by a test as the user would leave them; the word box and the history also change
    // through SetWordBoxText and InsertHistoryItem.
    std::string wordBoxText;
    std::vector<std::string> history;
    bool noIndexChecked = false;
    int serverListSelection = -1;
};

}  // namespace lexidor
