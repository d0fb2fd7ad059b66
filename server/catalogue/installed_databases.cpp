/*
 * Finds databases by file names alone. FindInstalledDatabases takes its entries from ReadOrder, or
 * the whole folder when that returns false, and expands folder entries through DatabasesIn. Both
 * kinds of entry pass the same IsDatabase test and one shared step that drops repeated names, so
 * the result keeps the order of first mention.
 */
#include "server/catalogue/installed_databases.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace websterd {
namespace {

namespace fs = std::filesystem;

// With an error_code the test gives false for a path that cannot be examined, where the other
// overload would throw.
bool IsFile(const fs::path& path) {
    std::error_code ignored;
    return fs::is_regular_file(path, ignored);
}

// Whether base names a database: its index and one of its two text files.
bool IsDatabase(const std::string& base) {
    return IsFile(base + ".index") && (IsFile(base + ".dict.dz") || IsFile(base + ".dict"));
}

// The bases of the folder's databases, in the order of their names.
std::vector<std::string> DatabasesIn(const fs::path& folder) {
    std::vector<std::string> bases;
    std::error_code error;
    // A missing or unreadable folder gives no databases rather than an exception; increment is
    // used because ++ could throw. An error midway ends the loop and keeps the bases found so far.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const fs::path& path = entry->path();
        if (path.extension() == ".index") {
            std::string base = (path.parent_path() / path.stem()).string();
            if (IsDatabase(base)) {
                bases.push_back(std::move(base));
            }
        }
    }
    // Directory iteration has no guaranteed order, so the sort is what makes the result
    // repeatable.
    std::sort(bases.begin(), bases.end());
    return bases;
}

// The entries of the order file, comments left out; false when it does not exist.
bool ReadOrder(const std::string& orderFile, std::vector<std::string>& entries,
               std::vector<std::string>& notes) {
    std::ifstream file(orderFile);
    if (!file) {
        if (errno != ENOENT) {
            notes.push_back("cannot read " + orderFile + ": " + std::strerror(errno) +
                            "; taking the databases in the order of their names");
        }
        return false;
    }
    for (std::string line; std::getline(file, line);) {
        std::istringstream words(line.substr(0, line.find('#')));
        for (std::string entry; words >> entry;) {
            entries.push_back(std::move(entry));
        }
    }
    // A file without entries still counts as an order, and then no database is found.
    return true;
}

}  // namespace

std::vector<DatabasePlan::Database> FindInstalledDatabases(const std::string& folder,
                                                           const std::string& orderFile,
                                                           std::vector<std::string>& notes) {
    std::vector<std::string> entries;
    if (!ReadOrder(orderFile, entries, notes)) {
        // The trailing "/" makes the loop below treat the entry as a folder to list.
        entries = {folder + "/"};
    }
    std::vector<DatabasePlan::Database> found;
    const auto add = [&](const std::string& base) {
        // Only the last part of the path is compared, so "/opt/x/wn" listed after "wn" is dropped
        // although it is another file.
        std::string name = fs::path(base).filename().string();
        const bool listed = std::any_of(found.begin(), found.end(), [&](const auto& database) {
            return database.name == name;
        });
        if (!listed) {
            found.push_back({std::move(name), base, false});
        }
    };
    for (const std::string& entry : entries) {
        const fs::path path = entry.starts_with('/') ? fs::path(entry) : fs::path(folder) / entry;
        if (entry.ends_with('/')) {
            for (const std::string& base : DatabasesIn(path)) {
                add(base);
            }
        } else if (IsDatabase(path.string())) {
            // An entry that names no database is passed over without a note.
            add(path.string());
        }
    }
    return found;
}

}  // namespace websterd
