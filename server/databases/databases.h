// Every database the server offers, loaded once and then only read, by all threads at once,
// with the finished replies to the requests made of them: each database under its own name
// (as DICT lists them), and the webster indexes, each a name for one or more of those
// databases in the order they are asked. Which databases and indexes there are is decided
// above (server/catalogue/); this file loads what it is given. It does not know which index a
// connection has chosen, nor how a reply is made. The replies kept belong to these databases:
// loading them afresh starts with none.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/databases/dictionary.h"
#include "server/databases/text_cache.h"
#include "server/text/text_form.h"

namespace websterd {

// What to load: each database by name and base path (".index" and ".dict.dz" or ".dict"
// appended), and each index by name and the names of its databases.
struct DatabasePlan {
    struct Database {
        std::string name;
        std::string basePath;
        // Whether a database that cannot be loaded ends the loading; else it is passed over.
        bool required = false;
    };
    struct Index {
        std::string name;
        std::vector<std::string> databases;
    };
    std::vector<Database> databases;
    std::vector<Index> indexes;
};

class Databases {
  public:
    static constexpr size_t kDefaultReplyCacheBytes = 32u << 20;

    // Loads every database of plan side by side. One that cannot be loaded is passed over with
    // a line in notes that names it and says why, unless it is required: then the loading
    // fails, returns null and says why in error (as "index NAME: ..."). An index keeps those of
    // its databases that loaded, and is left out when none did. Up to replyCacheBytes of
    // finished replies are kept (0 keeps none).
    static std::unique_ptr<Databases> Load(const DatabasePlan& plan, std::string& error,
                                           std::vector<std::string>& notes,
                                           size_t replyCacheBytes = kDefaultReplyCacheBytes);

    // specs: name -> base path, each a required database and an index of one under that name.
    static std::unique_ptr<Databases> Load(
        const std::vector<std::pair<std::string, std::string>>& specs, std::string& error,
        size_t replyCacheBytes = kDefaultReplyCacheBytes);

    struct Database {
        std::string name;
        // The line that its "00-database-short" entry gives, in UTF-8 (its name when it has
        // none).
        std::string description;
        std::unique_ptr<Dictionary> dictionary;
    };

    // A webster index: the databases it answers from, in the order they are asked.
    struct Index {
        std::string name;  // case folded
        std::vector<const Dictionary*> dictionaries;
    };

    // Every database loaded, in the plan's order.
    const std::vector<Database>& All() const { return databases_; }

    // The database of that name, case ignored; null if none.
    const Database* FindDatabase(std::string_view name) const;

    // The index of that name, case ignored; null if none.
    const Index* Find(std::string_view indexName) const;

    // The databases by place, in the order of All(), for a client that lists or searches them
    // all.
    size_t Count() const { return databases_.size(); }
    std::string_view NameAt(size_t database) const { return databases_[database].name; }
    const Dictionary& At(size_t database) const { return *databases_[database].dictionary; }

    // Writes over key the name that the reply to a DEFINE of word on index, one of these
    // indexes, is kept under; a DEFINE's is the only reply kept. The name is short, so that
    // most fit in a string's own buffer and a lookup reads no key from elsewhere. key is the
    // caller's to reuse from request to request, so that naming a reply allocates nothing.
    void NameDefinition(const Index& index, std::string_view word, std::string& key) const;

    // Appends the reply kept under key to reply; false, reply unchanged, when none is.
    bool AppendKeptReply(std::string_view key, std::string& reply) const;

    // Keeps reply under key, within the budget.
    void KeepReply(std::string_view key, std::string reply) const;

    // One line for each database whose loading passed over index lines: how many, and where
    // the first was, so that a damaged or cut file does not go unnoticed.
    std::vector<std::string> SkippedLineNotes() const;

  private:
    explicit Databases(size_t replyCacheBytes) : replies_(replyCacheBytes) {}

    std::vector<Database> databases_;
    // How the log names each database: "index NAME" for one that is required, since it was
    // named as an index, else "database NAME".
    std::vector<std::string> logNames_;
    std::vector<Index> indexes_;
    mutable TextCache<std::string> replies_;
};

// What a database says of itself for SHOW INFO: the text of its "00-database-info" entry in
// form, its markup rendered and its headword line left out; empty when it has none or it
// cannot be read.
std::string DatabaseInfo(const Dictionary& dictionary, TextForm form);

}  // namespace websterd
