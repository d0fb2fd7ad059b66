// Every database the server offers, loaded once and then only read, by all threads at once,
// with the finished replies to the requests made of them: each database under its own name
// (as DICT lists them), and the webster indexes, each a name for one or more of those
// databases in the order they are asked. Which databases and indexes there are is decided
// above (server/catalogue/); this file loads what it is given. It does not know which index a
// connection has chosen, nor how a reply is made. The replies kept belong to these databases:
// loading them afresh starts with none.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "server/databases/dictionary.h"
#include "server/databases/reply_cache.h"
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
        // Whether the admin named its databases; else it is a default index.
        bool named = false;
    };
    std::vector<Database> databases;
    std::vector<Index> indexes;
};

// What a DEFINE's reply is kept under: the index's place among the indexes and the word
// folded (headword_fold.h), since the reply depends on nothing else: "pear", "Pear" and
// "PEAR" share one. The caller keeps one from request to request, so that making a key
// allocates nothing.
class ReplyCacheKey {
  public:
    std::string_view View() const { return text_; }

  private:
    friend class Databases;
    std::string text_;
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

    // Writes over key the key that the reply to a DEFINE of word on index, one of these
    // indexes, is kept under; a DEFINE's is the only webster reply kept.
    void MakeDefinitionKey(const Index& index, std::string_view word, ReplyCacheKey& key) const;

    // The same for the reply to a DICT request: its kind (no blank in it: "define", or a MATCH
    // strategy's name), the databases the client names (one name, "*" or "!"), with the MIME
    // header or without, and its word. No webster reply is kept under such a key, since it
    // does not begin with a digit.
    void MakeDictReplyKey(std::string_view kind, std::string_view databases, bool mime,
                          std::string_view word, ReplyCacheKey& key) const;

    // Appends the reply kept under key to reply; false, reply unchanged, when none is.
    bool AppendKeptReply(const ReplyCacheKey& key, std::string& reply) const {
        return replies_.AppendTo(key.View(), reply);
    }

    // Offers a reply made afresh to be kept under key, within the budget (ReplyCache::Offer).
    void OfferReply(const ReplyCacheKey& key, std::string_view reply) const {
        replies_.Offer(key.View(), reply);
    }
    // What the kept replies take from their budget now, for the metrics page.
    size_t KeptReplyBytes() const { return replies_.HeldBytes(); }

    // Returns once everything that each database builds in the background after loading is
    // there, so that no request waits for it (see Dictionary::WaitUntilBuilt).
    void WaitUntilBuilt() const;

    // Where the lines that tell of a problem met while serving go, the log's way; set before the
    // databases are shared. Without one, nothing is told.
    using Report = std::function<void(const std::string& line)>;
    void ReportProblemsTo(Report report) { report_ = std::move(report); }

    // Tells that a headword of dictionary, one of these databases, has a definition that
    // cannot be read: once for each headword, however often it is asked for.
    void ReportUnreadable(const Dictionary& dictionary, size_t word) const;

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
    mutable ReplyCache replies_;
    Report report_;
    mutable std::mutex reportedMutex_;
    mutable std::unordered_set<uint64_t> reported_;  // database place and headword, as one number
};

// What a database says of itself for SHOW INFO: the text of its "00-database-info" entry in
// form, its markup rendered and its headword line left out; empty when it has none or it
// cannot be read.
std::string DatabaseInfo(const Dictionary& dictionary, TextForm form);

}  // namespace websterd
