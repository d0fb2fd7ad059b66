/*
 * Loads a dictionary for each named index, stopping at the first duplicate name or failed load,
 * and finds one later by comparing case-folded names in the order they were given.
 */
#include "server/databases.h"

#include "server/ascii_text.h"

namespace websterd {

std::unique_ptr<Databases> Databases::Load(
    const std::vector<std::pair<std::string, std::string>>& specs, std::string& error) {
    std::unique_ptr<Databases> databases(new Databases());
    for (const auto& [name, basePath] : specs) {
        if (databases->Find(name) != nullptr) {
            error = "index " + name + " is named twice";
            return nullptr;
        }
        std::string why;
        std::unique_ptr<Dictionary> dictionary = Dictionary::Load(basePath, why);
        if (!dictionary) {
            error = "index " + name + ": " + why;
            return nullptr;
        }
        // The name is stored folded, so Find folds only what it is asked for, and the duplicate
        // check above catches names that differ only in case.
        databases->indexes_.emplace_back(FoldCase(name), std::move(dictionary));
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

}  // namespace websterd
