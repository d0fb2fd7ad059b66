#include "server/databases/databases.h"

#include <charconv>
#include <future>
#include <iterator>

#include "server/text/ascii_text.h"

namespace websterd {

std::unique_ptr<Databases> Databases::Load(
    const std::vector<std::pair<std::string, std::string>>& specs, std::string& error,
    size_t replyCacheBytes) {
    std::unique_ptr<Databases> databases(new Databases(replyCacheBytes));
    for (const auto& [name, basePath] : specs) {
        const std::string folded = FoldCase(name);
        for (const auto& [earlier, unused] : databases->indexes_) {
            if (earlier == folded) {
                error = "index " + name + " is named twice";
                return nullptr;
            }
        }
        databases->indexes_.emplace_back(folded, nullptr);
    }
    // The indexes do not depend on one another: loading them side by side makes start-up as
    // long as the largest one takes, not as long as all of them.
    struct Loading {
        std::string error;
        std::future<std::unique_ptr<Dictionary>> dictionary;
    };
    std::vector<Loading> loading(specs.size());
    for (size_t i = 0; i < specs.size(); ++i) {
        loading[i].dictionary = std::async(std::launch::async, Dictionary::Load,
                                           std::cref(specs[i].second), std::ref(loading[i].error));
    }
    for (size_t i = 0; i < specs.size(); ++i) {
        databases->indexes_[i].second = loading[i].dictionary.get();
    }
    for (size_t i = 0; i < specs.size(); ++i) {
        if (!databases->indexes_[i].second) {
            error = "index " + specs[i].first + ": " + loading[i].error;
            return nullptr;
        }
    }
    return databases;
}

const Dictionary* Databases::Find(std::string_view indexName) const {
    const std::string folded = FoldCase(indexName);
    for (const auto& [name, dictionary] : indexes_) {
        if (name == folded) {
            return dictionary.get();
        }
    }
    return nullptr;
}

void Databases::NameDefinition(const Dictionary& index, std::string_view word,
                               std::string& key) const {
    // The index's place among these, then a blank that ends the number, then the word.
    size_t place = 0;
    while (indexes_[place].second.get() != &index) {
        ++place;
    }
    char digits[24];
    const auto [end, unused] = std::to_chars(std::begin(digits), std::end(digits), place);
    key.assign(digits, end);
    key += ' ';
    key += word;
}

bool Databases::AppendKeptReply(std::string_view key, std::string& reply) const {
    return replies_.AppendTo(key, reply);
}

void Databases::KeepReply(std::string_view key, std::string reply) const {
    replies_.Store(key, std::move(reply));
}

std::vector<std::string> Databases::SkippedLineNotes() const {
    std::vector<std::string> notes;
    for (const auto& [name, dictionary] : indexes_) {
        if (dictionary->SkippedLines() != 0) {
            notes.push_back(
                "index " + name + ": " + std::to_string(dictionary->SkippedLines()) +
                " index lines that cannot be read were passed over, the first at line " +
                std::to_string(dictionary->FirstSkippedLine()));
        }
    }
    return notes;
}

}  // namespace websterd
