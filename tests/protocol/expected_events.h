#pragma once

// Shorthands for the host operations that the protocol tables expect, so that a row reads as
// the sequence of things the window would be told.

#include <string>

#include "tests/support/recording_host.h"

namespace lexidor::expected {

inline HostEvent Piece(std::string text) {
    return {HostEventKind::kAppendText, std::move(text)};
}
inline HostEvent Status(std::string text) {
    return {HostEventKind::kSetStatusText, std::move(text)};
}
inline HostEvent WordBox(std::string text) {
    return {HostEventKind::kSetWordBoxText, std::move(text)};
}
inline HostEvent Candidate(std::string word) {
    return {HostEventKind::kAddCandidateWord, std::move(word)};
}
inline HostEvent ResetList() {
    return {HostEventKind::kResetWordList, {}};
}
inline HostEvent Beep() {
    return {HostEventKind::kAlertBeep, {}};
}
inline HostEvent Request(std::string text) {
    return {HostEventKind::kSendRequest, std::move(text)};
}
inline HostEvent Close() {
    return {HostEventKind::kCloseServer, {}};
}
inline HostEvent HistoryInsert(int index, std::string word) {
    return {HostEventKind::kInsertHistoryItem, std::move(word), index};
}

}  // namespace lexidor::expected
