/*
 * Looks up a database's entry by a fixed name, drops its opening line when that only repeats the
 * name, and returns the rest: squeezed onto one line for the short description, as it stands for
 * the information.
 */
#include "server/dict/database_notes.h"

#include <memory>
#include <string_view>
#include <vector>

#include "server/text/headword_fold.h"

namespace websterd {
namespace {

// The text of the entry named so, its first line left out when it only repeats the name.
std::string EntryText(const Dictionary& dictionary, std::string_view name) {
    const std::optional<size_t> found = dictionary.Find(name);
    std::vector<std::shared_ptr<const std::string>> texts;
    if (!found || !dictionary.ReadEntries(*found, texts) || texts.empty()) {
        return {};
    }
    std::string_view text = *texts.front();
    const size_t firstLineEnd = text.find('\n');
    const std::string_view firstLine = text.substr(0, firstLineEnd);
    // For a first line of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so an
    // empty text is compared.
    if (Fold(firstLine.substr(0, firstLine.find_last_not_of(" \t\r") + 1)) == Fold(name)) {
        text.remove_prefix(firstLineEnd == std::string_view::npos ? text.size() : firstLineEnd + 1);
    }
    return std::string(text);
}

}  // namespace

std::string ShortDescription(const Dictionary& dictionary) {
    const std::string text = EntryText(dictionary, "00-database-short");
    std::string line;
    for (const char c : text) {
        const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        if (!blank) {
            line += c;
        } else if (!line.empty() && line.back() != ' ') {
            line += ' ';
        }
    }
    // The loop never adds two blanks in a row, so one pop is enough.
    if (!line.empty() && line.back() == ' ') {
        line.pop_back();
    }
    return line;
}

std::string InformationText(const Dictionary& dictionary) {
    return EntryText(dictionary, "00-database-info");
}

}  // namespace websterd
