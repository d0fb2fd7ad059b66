/*
 * Merges the configuration file's settings with the command line's and turns them into a
 * DatabasePlan, opening no database on the way. PlanDatabases has ReadConfigurationFile fill a
 * DatabaseChoices, appends the command line's choices and then settles repeated names, so the
 * order within those vectors decides which setting wins. The databases are settled before the
 * indexes, because the default indexes are built from them and listed names are checked against
 * them. No state is kept between calls.
 */
#include "server/catalogue/catalogue.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "server/catalogue/installed_databases.h"
#include "server/catalogue/webster_indexes.h"

namespace websterd {
namespace {

// Reading up to each comma yields nothing after a final one, so "gcide,wn," and "gcide,wn" both
// give two names, while "gcide,,wn" gives an empty one in the middle. An empty list gives no
// names.
std::vector<std::string> SplitNames(const std::string& list) {
    std::vector<std::string> names;
    std::istringstream parts(list);
    for (std::string name; std::getline(parts, name, ',');) {
        names.push_back(std::move(name));
    }
    return names;
}

// Sets name's value, replacing the one set before.
template <typename Value>
void SetNamed(std::vector<std::pair<std::string, Value>>& settings, const std::string& name,
              Value value) {
    // A replaced value keeps the place of the first mention: setting a, b and then a again leaves
    // the order a, b.
    const auto earlier = std::find_if(settings.begin(), settings.end(),
                                      [&](const auto& setting) { return setting.first == name; });
    if (earlier != settings.end()) {
        earlier->second = std::move(value);
    } else {
        settings.emplace_back(name, std::move(value));
    }
}

}  // namespace

bool IsDatabasePath(const std::string& value) {
    return value.find('/') != std::string::npos;
}

bool IsDatabaseList(const std::string& value) {
    const std::vector<std::string> names = SplitNames(value);
    // SplitNames does not show an empty value or a trailing comma, so both are tested on value
    // itself.
    return !value.empty() && !value.ends_with(',') &&
           std::none_of(names.begin(), names.end(),
                        [](const std::string& name) { return name.empty(); });
}

bool ReadConfigurationFile(const std::string& path, bool required, DatabaseChoices& choices,
                           std::string& error) {
    std::ifstream file(path);
    if (!file) {
        // Only a missing file is excused; one that exists but cannot be opened is an error even
        // when it is not required.
        if (errno == ENOENT && !required) {
            return true;
        }
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    size_t lineNumber = 0;
    for (std::string line; std::getline(file, line);) {
        ++lineNumber;
        // Without a "#", find returns npos and substr keeps the whole line. A "#" inside a path
        // starts a comment too.
        std::istringstream words(line.substr(0, line.find('#')));
        std::string keyword, name, value, extra;
        if (!(words >> keyword)) {
            continue;  // blank or a comment
        }
        // Exactly three words pass, so neither a name nor a path can hold a blank.
        const bool threeWords = (words >> name >> value) && !(words >> extra);
        const std::string where = path + ":" + std::to_string(lineNumber) + ": ";
        if (keyword == "database" && threeWords) {
            choices.databases.emplace_back(name, value);
        } else if (keyword == "index" && threeWords &&
                   (IsDatabasePath(value) || IsDatabaseList(value))) {
            choices.indexes.emplace_back(name, value);
        } else if (keyword == "database" || keyword == "index") {
            // An index whose list is malformed, such as "a,,b", also ends here, having failed both
            // value tests above.
            error = where + "expected \"" + keyword +
                    (keyword == "database" ? " NAME PATH\""
                                           : " NAME DB[,DB...]\" or \"index NAME PATH\"");
            return false;
        } else {
            error = where + "unknown setting \"" + keyword + "\" (expected database or index)";
            return false;
        }
    }
    return true;
}

bool PlanDatabases(const DatabaseChoices& commandLine, const CatalogueSources& sources,
                   DatabasePlan& plan, std::vector<std::string>& notes, std::string& error) {
    DatabaseChoices choices;
    if (!ReadConfigurationFile(sources.configurationFile, sources.configurationFileRequired,
                               choices, error)) {
        return false;
    }
    choices.databases.insert(choices.databases.end(), commandLine.databases.begin(),
                             commandLine.databases.end());
    choices.indexes.insert(choices.indexes.end(), commandLine.indexes.begin(),
                           commandLine.indexes.end());

    std::vector<std::pair<std::string, std::string>> named;
    for (const auto& [name, path] : choices.databases) {
        SetNamed(named, name, path);
    }
    // Cleared only once the file has been read, so a failed read leaves the caller's plan as it
    // was.
    plan = {};
    std::vector<std::pair<std::string, std::vector<std::string>>> lists;
    for (const auto& [name, value] : choices.indexes) {
        if (IsDatabasePath(value)) {
            plan.databases.push_back({name, value, true});
            plan.indexes.push_back({name, {name}});
        } else {
            SetNamed(lists, name, SplitNames(value));
        }
    }
    // Taken before the named databases join the plan, since only indexes given by path may turn
    // the default indexes off.
    const bool byPath = !plan.databases.empty();
    for (const auto& [name, path] : named) {
        plan.databases.push_back({name, path, false});
    }
    if (plan.databases.empty()) {
        plan.databases = FindInstalledDatabases(sources.databaseFolder, sources.orderFile, notes);
    }
    std::vector<std::pair<std::string, std::vector<std::string>>> indexes;
    if (!byPath) {
        for (DatabasePlan::Index& index : DefaultWebsterIndexes(plan.databases)) {
            indexes.emplace_back(std::move(index.name), std::move(index.databases));
        }
    }
    for (auto& [name, databases] : lists) {
        for (const std::string& database : databases) {
            const bool served = std::any_of(
                plan.databases.begin(), plan.databases.end(),
                [&](const DatabasePlan::Database& planned) { return planned.name == database; });
            // A name that is not served is only noted; it stays in the index's list.
            if (!served) {
                notes.push_back("index " + name + ": no database " + database + " is served");
            }
        }
        // Only the list of databases is moved out; the names in lists stay intact for the
        // comparison in the next loop.
        SetNamed(indexes, name, std::move(databases));
    }
    for (auto& index : indexes) {
        // Marks the indexes the admin listed. With "dictionary" set to "wn", that index replaces
        // the default one and is marked, while a default "thesaurus" stays unmarked.
        const bool named = std::any_of(lists.begin(), lists.end(),
                                       [&](const auto& list) { return list.first == index.first; });
        plan.indexes.push_back({std::move(index.first), std::move(index.second), named});
    }
    return true;
}

}  // namespace websterd
