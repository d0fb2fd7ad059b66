// Every index the server offers, by name, loaded once at start-up and then only read, by all
// threads at once, with the finished replies to the requests made of them. It does not know
// which index a connection has chosen, nor how a reply is made; see webster_session.h. The
// replies kept belong to these indexes: loading them afresh starts with none.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/databases/dictionary.h"
#include "server/databases/text_cache.h"

namespace websterd {

class Databases {
  public:
    // specs: index name -> base path (".index" and ".dict.dz" or ".dict" appended). On failure
    // returns null and says why (naming the index and the missing file) in error.
    // Up to replyCacheBytes of finished replies are kept (0 keeps none).
    static std::unique_ptr<Databases> Load(
        const std::vector<std::pair<std::string, std::string>>& specs, std::string& error,
        size_t replyCacheBytes = kDefaultReplyCacheBytes);

    static constexpr size_t kDefaultReplyCacheBytes = 32u << 20;

    // The index of that name, case ignored; null if none.
    const Dictionary* Find(std::string_view indexName) const;

    // The indexes in the order they were given, for a client that lists or searches them all.
    size_t Count() const { return indexes_.size(); }
    std::string_view NameAt(size_t index) const { return indexes_[index].first; }
    const Dictionary& At(size_t index) const { return *indexes_[index].second; }

    // Writes over key the name that the reply to a DEFINE of word on index, one of these
    // databases, is kept under; a DEFINE's is the only reply kept. The name is short, so that
    // most fit in a string's own buffer and a lookup reads no key from elsewhere. key is the
    // caller's to reuse from request to request, so that naming a reply allocates nothing.
    void NameDefinition(const Dictionary& index, std::string_view word, std::string& key) const;

    // Appends the reply kept under key to reply; false, reply unchanged, when none is.
    bool AppendKeptReply(std::string_view key, std::string& reply) const;

    // Keeps reply under key, within the budget.
    void KeepReply(std::string_view key, std::string reply) const;

    // One line for each index whose loading passed over index lines: how many, and where the
    // first was, so that a damaged or cut file does not go unnoticed.
    std::vector<std::string> SkippedLineNotes() const;

  private:
    explicit Databases(size_t replyCacheBytes) : replies_(replyCacheBytes) {}

    std::vector<std::pair<std::string, std::unique_ptr<Dictionary>>> indexes_;
    mutable TextCache<std::string> replies_;
};

}  // namespace websterd
