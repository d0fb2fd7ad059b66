#include "protocol/requests.h"

#include <cstdio>
#include <cstring>

#include "protocol/transcript.h"

namespace lexidor {
namespace {

// The longest keyword, the blank, the word, CR LF and the terminator.
constexpr int kRequestSize = sizeof "COMPLETE " + Requests::kWordSize + 2;

char FoldCase(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// True when item begins with prefix, letters compared without regard to their ASCII case.
bool BeginsWithIgnoringCase(const char* item, const char* prefix) {
    for (; *prefix != '\0'; ++item, ++prefix) {
        if (FoldCase(*item) != FoldCase(*prefix)) {
            return false;  // also where item ends first: its NUL matches no character of prefix
        }
    }
    return true;
}

}  // namespace

Requests::Requests(Host& host, ServerLink& link) : host_(host), link_(link) {}

void Requests::Define() {
    LookUp(Lookup::kDictionary);
}

void Requests::Thesaurus() {
    LookUp(Lookup::kThesaurus);
}

void Requests::LookUp(Lookup lookup) {
    // The index request goes out before the word box is read, so an empty box still sends it.
    if (!host_.IsNoIndexChecked()) {
        Send("INDEX", lookup == Lookup::kDictionary ? "dictionary" : "thesaurus");
    }
    char word[kWordSize];
    if (!ReadWord(word)) {
        return;
    }
    PrintOutput(host_, "%s", kReplySeparator);
    Send("DEFINE", word);
    requestSent_ = 1;
    if (lookup == Lookup::kDictionary) {
        RememberWord(word);
    }
}

void Requests::Complete() {
    char word[kWordSize];
    if (!ReadWord(word)) {
        return;
    }
    Send("COMPLETE", word);
    requestSent_ = 1;
}

void Requests::Endings() {
    host_.ResetWordList();  // first, so that an empty word box still empties the list
    char word[kWordSize];
    if (!ReadWord(word)) {
        return;
    }
    Send("ENDINGS", word);
    requestSent_ = 1;
}

bool Requests::ReadWord(char (&word)[kWordSize]) {
    const int length = host_.GetWordBoxText(word, kWordSize);
    word[kWordSize - 1] = '\0';
    // A line break would end the request early and make the rest a request of its own.
    word[std::strcspn(word, "\r\n")] = '\0';
    return length > 0 && word[0] != '\0';
}

void Requests::Send(const char* keyword, const char* argument) {
    char request[kRequestSize];
    std::snprintf(request, sizeof request, "%s %s\r\n", keyword, argument);
    link_.SendRequest(request);
}

void Requests::RememberWord(const char* word) {
    char item[kWordSize];
    const int count = host_.HistoryCount();
    for (int index = 0; index < count; ++index) {
        item[0] = '\0';
        host_.GetHistoryItem(index, item, sizeof item);
        item[kWordSize - 1] = '\0';
        if (BeginsWithIgnoringCase(item, word)) {
            return;
        }
    }
    host_.InsertHistoryItem(0, word);
}

}  // namespace lexidor
