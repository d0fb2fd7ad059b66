/*
 * Keeps two views of what a program does to its host: an ordered event log, and the state that the
 * operations leave behind. Each operation goes through Record and, if it changes something,
 * updates the matching member too, so a test can check either the order or the end result. Queries
 * answer from those same members and log the answer they gave. Nothing here locks, so calls from
 * several threads need their own ordering.
 */
#include "tests/support/recording_host.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace lexidor {
namespace {

// Copies text into buffer the way a window's text query does: at most size - 1 characters
// and a NUL, returning the number of characters copied.
int CopyOut(const std::string& text, char* buffer, int size) {
    // With no room even for the NUL, the buffer is left untouched.
    if (size <= 0) {
        return 0;
    }
    // The length stops at the first NUL inside text, as a C string's would, and leaves one place
    // for the terminator. For "hello" and size 4 that is min(5, 3) = 3: the buffer holds "hel" and
    // a NUL, and 3 is returned.
    const size_t length = std::min(std::strlen(text.c_str()), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

}  // namespace

const char* HostEventKindName(HostEventKind kind) {
    switch (kind) {
        case HostEventKind::kAppendText:
            return "AppendText";
        case HostEventKind::kSetStatusText:
            return "SetStatusText";
        case HostEventKind::kSetWordBoxText:
            return "SetWordBoxText";
        case HostEventKind::kSetCaption:
            return "SetCaption";
        case HostEventKind::kAlertBeep:
            return "AlertBeep";
        case HostEventKind::kResetWordList:
            return "ResetWordList";
        case HostEventKind::kAddCandidateWord:
            return "AddCandidateWord";
        case HostEventKind::kInsertHistoryItem:
            return "InsertHistoryItem";
        case HostEventKind::kGetWordBoxText:
            return "GetWordBoxText";
        case HostEventKind::kIsNoIndexChecked:
            return "IsNoIndexChecked";
        case HostEventKind::kHistoryCount:
            return "HistoryCount";
        case HostEventKind::kGetHistoryItem:
            return "GetHistoryItem";
        case HostEventKind::kGetServerListSelection:
            return "GetServerListSelection";
        case HostEventKind::kSendRequest:
            return "SendRequest";
        case HostEventKind::kCloseServer:
            return "CloseServer";
    }
    // Reached only by a value that is none of the enumerators; the switch has no default, so
    // compilers can warn when a new kind lacks a name.
    return "?";
}

// Changes leaves out exactly the kinds listed here. A new query kind must be added, or it will
// count as a change; requests and closes from a shared log do count as changes.
bool IsQuery(HostEventKind kind) {
    switch (kind) {
        case HostEventKind::kGetWordBoxText:
        case HostEventKind::kIsNoIndexChecked:
        case HostEventKind::kHistoryCount:
        case HostEventKind::kGetHistoryItem:
        case HostEventKind::kGetServerListSelection:
            return true;
        default:
            return false;
    }
}

void PrintTo(const HostEvent& event, std::ostream* out) {
    *out << HostEventKindName(event.kind) << "(";
    if (event.kind == HostEventKind::kInsertHistoryItem ||
        event.kind == HostEventKind::kGetHistoryItem) {
        *out << event.index << ", ";
    }
    // Control characters shown escaped, so that CR LF and stray bytes are visible.
    *out << '"';
    // The bytes are taken as unsigned: a signed char of 0x80 or above would be negative, pass for
    // a control character and give a wrong index into kHex. The byte 0x80 prints as \x80, from its
    // high half 8 and its low half 0.
    for (unsigned char c : event.text) {
        if (c == '\r') {
            *out << "\\r";
        } else if (c == '\n') {
            *out << "\\n";
        } else if (c < 0x20 || c >= 0x7F) {
            static constexpr char kHex[] = "0123456789abcdef";
            *out << "\\x" << kHex[c >> 4] << kHex[c & 0xF];
        } else {
            *out << c;
        }
    }
    *out << "\")";
}

std::ostream& operator<<(std::ostream& out, const HostEvent& event) {
    PrintTo(event, &out);
    return out;
}

void RecordingHost::Record(HostEventKind kind, std::string text, int index) {
    events.push_back({kind, std::move(text), index});
}

std::vector<HostEvent> RecordingHost::Changes() const {
    std::vector<HostEvent> changes;
    std::copy_if(events.begin(), events.end(), std::back_inserter(changes),
                 [](const HostEvent& event) { return !IsQuery(event.kind); });
    return changes;
}

void RecordingHost::AppendText(const char* piece) {
    Record(HostEventKind::kAppendText, piece);
    transcript += piece;
    pieces.emplace_back(piece);
}

void RecordingHost::SetStatusText(const char* text) {
    Record(HostEventKind::kSetStatusText, text);
    statusText = text;
}

void RecordingHost::SetWordBoxText(const char* text) {
    Record(HostEventKind::kSetWordBoxText, text);
    wordBoxText = text;
}

void RecordingHost::SetCaption(const char* text) {
    Record(HostEventKind::kSetCaption, text);
    caption = text;
}

void RecordingHost::AlertBeep() {
    Record(HostEventKind::kAlertBeep);
    ++beepCount;
}

void RecordingHost::ResetWordList() {
    Record(HostEventKind::kResetWordList);
    wordList.clear();
    // An emptied list has no selected item.
    wordListSelection = -1;
}

void RecordingHost::AddCandidateWord(const char* word) {
    Record(HostEventKind::kAddCandidateWord, word);
    wordList.emplace_back(word);
    // After each addition the first word is the selected one, however many follow.
    wordListSelection = 0;
}

int RecordingHost::GetWordBoxText(char* buffer, int size) {
    const int copied = CopyOut(wordBoxText, buffer, size);
    // The event holds what the caller really got, cut to its buffer, which may be shorter than
    // wordBoxText.
    Record(HostEventKind::kGetWordBoxText, std::string(buffer, copied));
    return copied;
}

bool RecordingHost::IsNoIndexChecked() {
    Record(HostEventKind::kIsNoIndexChecked, noIndexChecked ? "checked" : "unchecked");
    return noIndexChecked;
}

int RecordingHost::HistoryCount() {
    Record(HostEventKind::kHistoryCount, std::to_string(history.size()));
    return static_cast<int>(history.size());
}

int RecordingHost::GetHistoryItem(int index, char* buffer, int size) {
    const bool inRange = index >= 0 && static_cast<size_t>(index) < history.size();
    // An index outside the history answers with an empty text and 0, the same as an empty item
    // would; the event still shows the index asked for.
    const int copied = CopyOut(inRange ? history[index] : std::string(), buffer, size);
    Record(HostEventKind::kGetHistoryItem, std::string(buffer, copied), index);
    return copied;
}

// Like a combo box: an index past the end, or negative, appends.
void RecordingHost::InsertHistoryItem(int index, const char* word) {
    // The event keeps the index as it was given, even when the word lands elsewhere.
    Record(HostEventKind::kInsertHistoryItem, word, index);
    // With three items, index 3 is still a valid insert position, the end itself, while 4 or -1
    // would make begin() + index invalid and so is turned into an append.
    const bool atEnd = index < 0 || static_cast<size_t>(index) > history.size();
    history.insert(atEnd ? history.end() : history.begin() + index, word);
}

int RecordingHost::GetServerListSelection() {
    Record(HostEventKind::kGetServerListSelection, std::to_string(serverListSelection));
    return serverListSelection;
}

}  // namespace lexidor
