/*
 * Sorts databases into the two default indexes by their names alone. DefaultWebsterIndexes runs
 * NamesOf once for each index with a different test. A translation such as "eng-deu" enters
 * neither index unless its name also marks it as a thesaurus.
 */
#include "server/catalogue/webster_indexes.h"

#include <algorithm>
#include <string_view>

namespace websterd {
namespace {

constexpr std::string_view kGcide = "gcide";
constexpr std::string_view kWordNet = "wn";

bool IsLanguageCode(std::string_view text) {
    return (text.size() == 2 || text.size() == 3) &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// The split is at the first dash, so a name with a second dash fails: the rest would hold a
// character outside a to z.
bool IsTranslation(std::string_view name) {
    const size_t dash = name.find('-');
    return dash != std::string_view::npos && IsLanguageCode(name.substr(0, dash)) &&
           IsLanguageCode(name.substr(dash + 1));
}

bool IsThesaurus(std::string_view name) {
    return name == kWordNet || name.find("thesaurus") != std::string_view::npos;
}

// The names of databases that pass, those named first leading in that order, then the rest in
// the databases' order.
template <typename Passes>
std::vector<std::string> NamesOf(const std::vector<DatabasePlan::Database>& databases,
                                 std::string_view first, Passes passes) {
    std::vector<std::string> names;
    for (const DatabasePlan::Database& database : databases) {
        if (database.name == first) {
            // The leading name goes to the front wherever it stands and skips the test. From
            // eng-deu, gcide, moby-thesaurus, wn the thesaurus index becomes wn, moby-thesaurus.
            names.insert(names.begin(), database.name);
        } else if (passes(database.name)) {
            names.push_back(database.name);
        }
    }
    return names;
}

}  // namespace

std::vector<DatabasePlan::Index> DefaultWebsterIndexes(
    const std::vector<DatabasePlan::Database>& databases) {
    std::vector<DatabasePlan::Index> indexes = {
        {"dictionary",
         NamesOf(databases, kGcide,
                 [](std::string_view name) { return !IsTranslation(name) && !IsThesaurus(name); })},
        {"thesaurus", NamesOf(databases, kWordNet, IsThesaurus)},
    };
    // An index without databases is left out, so the result may hold two, one or none.
    std::erase_if(indexes,
                  [](const DatabasePlan::Index& index) { return index.databases.empty(); });
    return indexes;
}

}  // namespace websterd
