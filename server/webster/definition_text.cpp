/*
 * Turns a headword's entries into the body of a DEFINE reply. Each entry is rendered as 7-bit text
 * and scanned once: the scan copies it without its braces into the growing result and offers each
 * braced stretch to one collector shared by all the entries, so a word repeated in a later entry
 * is not listed twice. Only when every entry is read is the number of words known, which the
 * reply's header needs before any text can be framed.
 */
#include "server/webster/definition_text.h"

#include <algorithm>

#include "server/databases/headword_trie.h"
#include "server/text/either_byte.h"
#include "server/text/headword_fold.h"
#include "server/text/text_form.h"
#include "server/webster/reply_lines.h"

namespace websterd {
namespace {

// A cross reference's text as a word: blanks, tabs and line breaks become single blanks, none
// at either end.
std::string CleanWord(std::string_view reference) {
    std::string word;
    bool blankPending = false;
    for (const char c : reference) {
        if (c == ' ' || c == '\t' || c == '\n') {
            // A blank is only noted here and written once another character follows, so " red \n
            // fox " gives "red fox": nothing is noted before the first letter, and the last blank
            // is never written.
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
        : foldedHeadword_(Fold(headword)), words_(words) {}

    void Offer(std::string_view reference) {
        std::string word = CleanWord(reference);
        if (word.empty() || word.size() > HeadwordTrie::kMaxWordLength ||
            words_.size() >= kMaxCrossReferences) {
            return;
        }
        std::string folded = Fold(word);
        if (folded == foldedHeadword_ ||
            std::find(seen_.begin(), seen_.end(), folded) != seen_.end()) {
            return;
        }
        // Both lists grow together, so the spelling met first is the one shown. The linear search
        // above stays short because the lists stop at kMaxCrossReferences.
        seen_.push_back(std::move(folded));
        words_.push_back(std::move(word));
    }

  private:
    std::string foldedHeadword_;
    std::vector<std::string> seen_;
    std::vector<std::string>& words_;
};

// Appends text to plain with its braces taken out, offering the text between each pair as a
// cross reference. A brace without its partner is dropped as well; an opening brace inside a
// reference starts the reference anew.
void AppendWithoutBraces(std::string_view text, CrossReferenceList& references,
                         std::string& plain) {
    size_t referenceStart = std::string_view::npos;
    EitherByte braces(text, '{', '}');
    size_t at = 0;
    while (at < text.size()) {
        const size_t brace = braces.NextFrom(at);
        plain.append(text, at, brace - at);
        if (brace == text.size()) {
            break;
        }
        if (text[brace] == '{') {
            // An offset, not a pointer, since plain may reallocate as it grows. For "see {red
            // {blue} fox}" the second brace moves the start from 4 to 8, "blue" is offered, and
            // the last brace finds no open reference.
            referenceStart = plain.size();
        } else if (referenceStart != std::string_view::npos) {
            references.Offer(std::string_view(plain).substr(referenceStart));
            referenceStart = std::string_view::npos;
        }
        at = brace + 1;
    }
}

}  // namespace

DefinitionText MakeDefinitionText(std::string_view headword,
                                  std::span<const std::string_view> entries, Markup markup) {
    DefinitionText definition;
    CrossReferenceList references(headword, definition.crossReferences);
    std::string& text = definition.text;
    for (const std::string_view entry : entries) {
        const size_t entryStart = text.size();
        if (entryStart > 0) {
            text.push_back('\n');
        }
        const size_t plainStart = text.size();
        AppendWithoutBraces(RenderedText(entry, markup, TextForm::kAscii), references, text);
        while (text.size() > plainStart && text.back() == '\n') {
            text.pop_back();
        }
        if (text.size() == plainStart) {
            // An entry with nothing left takes its separating line break back with it, so it
            // leaves no stray empty line.
            text.resize(entryStart);
            continue;
        }
        text.push_back('\n');
    }
    return definition;
}

void AppendDefinition(std::string& reply, const DefinitionText& definition) {
    AppendTextLine(reply, "DEFINITION " + std::to_string(definition.crossReferences.size()));
    for (size_t i = 0; i < definition.crossReferences.size(); ++i) {
        AppendWordLine(reply, i + 1, definition.crossReferences[i]);
    }
    const std::string_view text = definition.text;
    // Relies on every line ending in LF, as MakeDefinitionText leaves it: without the last one,
    // end would be npos and at would wrap round to 0.
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        AppendTextLine(reply, text.substr(at, end - at));
        at = end + 1;
    }
    AppendEndOfReply(reply);
}

}  // namespace websterd
