// Every index the server offers, by name, loaded once at start-up and then only read, by all
// threads at once. It does not know which index a connection has chosen; see request_handler.h.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/dictionary.h"

namespace websterd {

class Databases {
  public:
    // specs: index name -> base path (".index" and ".dict.dz" or ".dict" appended). On failure
    // returns null and says why (naming the index and the missing file) in error.
    static std::unique_ptr<Databases> Load(
        const std::vector<std::pair<std::string, std::string>>& specs, std::string& error);

    // The index of that name, case ignored; null if none.
    const Dictionary* Find(std::string_view indexName) const;

  private:
    Databases() = default;

    std::vector<std::pair<std::string, std::unique_ptr<Dictionary>>> indexes_;
};

}  // namespace websterd
