#include "server/definition_text.h"

#include <algorithm>

#include "server/ascii_text.h"
#include "server/headword_trie.h"

namespace websterd {
namespace {

// The 7-bit form of an entry, its line breaks kept as LF.
std::string AsciiKeepingLineBreaks(std::string_view entry) {
    std::string text;
    text.reserve(entry.size());
    size_t at = 0;
    while (at <= entry.size()) {
        // On the last line find gives npos, which min turns into the entry's size; `at` then
        // passes the size and the loop ends. An entry "a\n" gets one more pass at 2, its size,
        // which takes an empty piece and adds no second LF.
        const size_t end = std::min(entry.find('\n', at), entry.size());
        AppendAscii(entry.substr(at, end - at), text);
        if (end < entry.size()) {
            text.push_back('\n');
        }
        at = end + 1;
    }
    return text;
}

// A cross reference's text as a word: blanks, tabs and line breaks become single blanks, none
// at either end.
std::string CleanWord(std::string_view reference) {
    std::string word;
    bool blankPending = false;
    for (const char c : reference) {
        if (c == ' ' || c == '\t' || c == '\n') {
            // Blanks at the start leave this false, and blanks at the end set it with nothing
            // after them to write it out: " ad \n lib " becomes "ad lib".
            blankPending = !word.empty();
            continue;
        }
        if (blankPending) {
            word.push_back(' ');
            blankPending = false;
        }
        word.push_back(c);
    }
    return word;
}

class CrossReferenceList {
  public:
    CrossReferenceList(std::string_view headword, std::vector<std::string>& words)
        : foldedHeadword_(FoldCase(headword)), words_(words) {}

    void Offer(std::string_view reference) {
        std::string word = CleanWord(reference);
        if (word.empty() || word.size() > HeadwordTrie::kMaxWordLength ||
            words_.size() >= kMaxCrossReferences) {
            return;
        }
        std::string folded = FoldCase(word);
        if (folded == foldedHeadword_ ||
            std::find(seen_.begin(), seen_.end(), folded) != seen_.end()) {
            return;
        }
        seen_.push_back(std::move(folded));
        words_.push_back(std::move(word));
    }

  private:
    std::string foldedHeadword_;
    std::vector<std::string> seen_;
    std::vector<std::string>& words_;
};

// Takes the braces out of text, offering the text between each pair as a cross reference.
// A brace without its partner is dropped as well; an opening brace inside a reference starts
// the reference anew.
std::string TakeOutBraces(std::string_view text, CrossReferenceList& references) {
    std::string plain;
    plain.reserve(text.size());
    size_t referenceStart = std::string_view::npos;
    for (const char c : text) {
        if (c == '{') {
            referenceStart = plain.size();
        } else if (c == '}') {
            if (referenceStart != std::string_view::npos) {
                references.Offer(std::string_view(plain).substr(referenceStart));
                referenceStart = std::string_view::npos;
            }
        } else {
            plain.push_back(c);
        }
    }
    return plain;
}

void AppendLines(std::string_view text, std::vector<std::string>& lines) {
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = std::min(text.find('\n', at), text.size());
        lines.emplace_back(text.substr(at, end - at));
        at = end + 1;
    }
}

}  // namespace

DefinitionText MakeDefinitionText(std::string_view headword,
                                  const std::vector<std::shared_ptr<const std::string>>& entries) {
    DefinitionText definition;
    CrossReferenceList references(headword, definition.crossReferences);
    for (const auto& entry : entries) {
        if (!definition.lines.empty()) {
            definition.lines.emplace_back();
        }
        AppendLines(TakeOutBraces(AsciiKeepingLineBreaks(*entry), references), definition.lines);
        while (!definition.lines.empty() && definition.lines.back().empty()) {
            definition.lines.pop_back();
        }
    }
    return definition;
}

}  // namespace websterd
