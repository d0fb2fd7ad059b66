/*
 * Builds the set of databases from a plan and answers lookups in it by name. Load reads the
 * dictionaries side by side, keeps those that loaded in plan order, and then forms the indexes
 * from pointers to them, so the databases must be in place before the first index is made.
 * databases_ and logNames_ run in step, one entry each per loaded dictionary, and ReportUnreadable
 * and SkippedLineNotes rely on that. Keys for kept replies are made here too, in two shapes that
 * cannot meet.
 */
#include "server/databases/databases.h"

#include <charconv>
#include <future>
#include <iterator>

#include "server/text/ascii_text.h"
#include "server/text/headword_fold.h"

namespace websterd {
namespace {

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && FoldCase(a) == FoldCase(b);
}

// dictd's tools write these headwords with dashes or without ("00databaseshort"), and the
// entry's first line either way.
std::string WithoutDashes(std::string_view text) {
    std::string kept = FoldCase(text);
    std::erase(kept, '-');
    return kept;
}

// The text of the first entry of the first of headwords that the dictionary holds, in form,
// with a first line that only names the entry left out; empty when there is none.
std::string DescriptionEntry(const Dictionary& dictionary,
                             std::initializer_list<std::string_view> headwords, TextForm form) {
    // Both spellings of a headword are tried in turn; a missing, unreadable or empty entry passes
    // on to the next.
    for (const std::string_view headword : headwords) {
        const std::optional<size_t> found = dictionary.Find(headword);
        EntryTexts entries;
        if (!found || !dictionary.ReadEntries(*found, entries) || entries.texts.empty()) {
            continue;
        }
        std::string text = RenderedText(entries.texts.front(), dictionary.TextMarkup(), form);
        const size_t firstEnd = std::min(text.find('\n'), text.size());
        const std::string_view firstLine = std::string_view(text).substr(0, firstEnd);
        if (WithoutDashes(firstLine.substr(0, firstLine.find_first_of(" \t"))) ==
            WithoutDashes(headword)) {
            text.erase(0, firstEnd + 1);
        }
        return text;
    }
    return {};
}

// The first line of text that holds more than blanks, without blanks at either end.
std::string FirstLine(std::string_view text) {
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, end - at);
        const size_t first = line.find_first_not_of(" \t");
        if (first != std::string_view::npos) {
            return std::string(line.substr(first, line.find_last_not_of(" \t") - first + 1));
        }
        at = end + 1;
    }
    return {};
}

}  // namespace

std::unique_ptr<Databases> Databases::Load(const DatabasePlan& plan, std::string& error,
                                           std::vector<std::string>& notes,
                                           size_t replyCacheBytes) {
    // Checked before any loading starts, so a bad plan costs nothing, and FindDatabase can later
    // take the first match as the only one.
    for (size_t i = 0; i < plan.databases.size(); ++i) {
        for (size_t earlier = 0; earlier < i; ++earlier) {
            if (SameName(plan.databases[earlier].name, plan.databases[i].name)) {
                error = "database " + plan.databases[i].name + " is named twice";
                return nullptr;
            }
        }
    }
    // The databases do not depend on one another: loading them side by side makes start-up
    // as long as the largest one takes, not as long as all of them.
    struct Loading {
        // The order of these members matters: they are destroyed in reverse, and a future from
        // std::async waits for its task on destruction, so the error string outlives the task that
        // writes to it. The early return below relies on this.
        std::string error;
        std::future<std::unique_ptr<Dictionary>> dictionary;
    };
    // Sized once and never grown, because each task holds a reference to its own error string in
    // here.
    std::vector<Loading> loading(plan.databases.size());
    for (size_t i = 0; i < plan.databases.size(); ++i) {
        loading[i].dictionary =
            std::async(std::launch::async, Dictionary::Load, std::cref(plan.databases[i].basePath),
                       std::ref(loading[i].error));
    }
    std::unique_ptr<Databases> databases(new Databases(replyCacheBytes));
    for (size_t i = 0; i < plan.databases.size(); ++i) {
        const DatabasePlan::Database& planned = plan.databases[i];
        // get waits for the task, after which its error may be read. Taking the results in plan
        // order keeps the set's order the same whichever load ends first.
        std::unique_ptr<Dictionary> dictionary = loading[i].dictionary.get();
        if (!dictionary && planned.required) {
            error = "index " + planned.name + ": " + loading[i].error;
            return nullptr;
        }
        if (!dictionary) {
            notes.push_back("database " + planned.name + " passed over: " + loading[i].error);
            continue;
        }
        std::string description = FirstLine(DescriptionEntry(
            *dictionary, {"00-database-short", "00databaseshort"}, TextForm::kUtf8));
        databases->databases_.push_back({planned.name,
                                         description.empty() ? planned.name : description,
                                         std::move(dictionary)});
        // Pushed together with the database, and not for one passed over, so that place i means
        // the same in both vectors.
        databases->logNames_.push_back((planned.required ? "index " : "database ") +
                                       FoldCase(planned.name));
    }
    for (const DatabasePlan::Index& planned : plan.indexes) {
        Index index{FoldCase(planned.name), {}};
        for (const std::string& name : planned.databases) {
            if (const Database* database = databases->FindDatabase(name)) {
                index.dictionaries.push_back(database->dictionary.get());
            }
        }
        // An index left with no dictionary is not offered, and of two usable ones with the same
        // name the first in the plan is kept.
        if (!index.dictionaries.empty() && !databases->Find(index.name)) {
            databases->indexes_.push_back(std::move(index));
        }
    }
    return databases;
}

std::unique_ptr<Databases> Databases::Load(
    const std::vector<std::pair<std::string, std::string>>& specs, std::string& error,
    size_t replyCacheBytes) {
    DatabasePlan plan;
    for (const auto& [name, basePath] : specs) {
        for (const DatabasePlan::Database& earlier : plan.databases) {
            if (SameName(earlier.name, name)) {
                error = "index " + name + " is named twice";
                return nullptr;
            }
        }
        plan.databases.push_back({name, basePath, true});
        plan.indexes.push_back({name, {name}});
    }
    std::vector<std::string> notes;  // every database is required: none is passed over
    return Load(plan, error, notes, replyCacheBytes);
}

const Databases::Database* Databases::FindDatabase(std::string_view name) const {
    for (const Database& database : databases_) {
        if (SameName(database.name, name)) {
            return &database;
        }
    }
    return nullptr;
}

const Databases::Index* Databases::Find(std::string_view indexName) const {
    const std::string folded = FoldCase(indexName);
    for (const Index& index : indexes_) {
        if (index.name == folded) {
            return &index;
        }
    }
    return nullptr;
}

// index must be an element of this set's indexes_, since its place is worked out from its address.
// For the second index the key is 1, a blank and the folded word; the leading digit keeps these
// keys apart from those of MakeDictReplyKey, which start with d.
void Databases::MakeDefinitionKey(const Index& index, std::string_view word,
                                  ReplyCacheKey& key) const {
    // The index's place among these, then a blank that ends the number, then the word folded.
    const auto place = static_cast<size_t>(&index - indexes_.data());
    char digits[24];
    const auto [end, unused] = std::to_chars(std::begin(digits), std::end(digits), place);
    key.text_.assign(digits, end);
    key.text_ += ' ';
    AppendFolded(word, key.text_);
}

// Tells of an unreadable definition once per database and word, however many requests meet it. The
// dictionary must belong to this set: the search for its place has no other end.
void Databases::ReportUnreadable(const Dictionary& dictionary, size_t word) const {
    size_t place = 0;
    while (databases_[place].dictionary.get() != &dictionary) {
        ++place;
    }
    {
        const std::lock_guard lock(reportedMutex_);
        // Place and word share one number: place 2 and word 5 give 2 * 4294967296 + 5 =
        // 8589934597, distinct while word stays below 2 to the 32nd.
        if (!reported_.insert(uint64_t{place} << 32 | word).second) {
            return;
        }
    }
    // Called after the lock is let go, so a slow report does not hold up other threads.
    if (report_) {
        report_(logNames_[place] + ": the definition of " + std::string(dictionary.Word(word)) +
                " cannot be read");
    }
}

void Databases::MakeDictReplyKey(std::string_view kind, std::string_view databases, bool mime,
                                 std::string_view word, ReplyCacheKey& key) const {
    // "d", the header, the kind and the databases (case folded), each ended by a blank (neither
    // holds one), then the word.
    key.text_.assign(mime ? "dm" : "dp");
    for (const std::string_view part : {kind, databases}) {
        for (const char c : part) {
            key.text_ += FoldCase(c);
        }
        key.text_ += ' ';
    }
    // The word comes last and unfolded, so it may hold blanks itself without making two different
    // requests share a key.
    key.text_ += word;
}

void Databases::WaitUntilBuilt() const {
    for (const Database& database : databases_) {
        database.dictionary->WaitUntilBuilt();
    }
}

std::vector<std::string> Databases::SkippedLineNotes() const {
    std::vector<std::string> notes;
    for (size_t i = 0; i < databases_.size(); ++i) {
        const Dictionary& dictionary = *databases_[i].dictionary;
        if (dictionary.SkippedLines() != 0) {
            notes.push_back(
                logNames_[i] + ": " + std::to_string(dictionary.SkippedLines()) +
                " index lines that cannot be read were passed over, the first at line " +
                std::to_string(dictionary.FirstSkippedLine()));
        }
    }
    return notes;
}

// Gives the whole entry, not just its first line as Load does for the short description; empty
// when neither headword yields an entry.
std::string DatabaseInfo(const Dictionary& dictionary, TextForm form) {
    return DescriptionEntry(dictionary, {"00-database-info", "00databaseinfo"}, form);
}

}  // namespace websterd
