// Which databases websterd serves and under which webster indexes: what the admin named, on
// the command line and in the configuration file, or else every database installed
// (installed_databases.h) with the default indexes (webster_indexes.h). Worked out afresh at
// every start and every reload, so that a database installed since is served after the next
// reload. It loads nothing itself (databases.h does).
//
// The configuration file holds one setting a line, "#" starting a comment to the line's end:
//     database NAME PATH          as --database=NAME=PATH
//     index NAME DB[,DB...]       as --index=NAME=DB[,DB...]
//     index NAME PATH             as --index=NAME=PATH (a PATH holds a "/")
// Its settings come before those of the command line; a database or an index named twice takes
// the later one.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "server/databases/databases.h"

namespace websterd {

inline constexpr const char* kConfigurationFile = "/etc/websterd/websterd.conf";

// The admin's choices, each as given.
struct DatabaseChoices {
    // NAME -> PATH: a database served under NAME. Naming any turns the search for installed
    // databases off.
    std::vector<std::pair<std::string, std::string>> databases;
    // NAME -> VALUE: an index. A VALUE with a "/" is a database's path, served under NAME as
    // that index alone, and required to load, as websterd has always taken it: naming any
    // such index turns the search and the default indexes off. Any other VALUE is a list of
    // database names parted by commas, which replaces the default index of that name.
    std::vector<std::pair<std::string, std::string>> indexes;
};

// Whether value, given for an index, is a database's path rather than a list of names.
bool IsDatabasePath(const std::string& value);

// Whether value is a list of one or more database names parted by commas.
bool IsDatabaseList(const std::string& value);

// Where to look besides the command line.
struct CatalogueSources {
    std::string configurationFile = kConfigurationFile;
    // False for the default file: one that does not exist is then no error.
    bool configurationFileRequired = false;
    std::string databaseFolder;
    std::string orderFile;
};

// Reads the configuration file's settings into choices. A malformed line is an error that
// names the file and the line's number.
bool ReadConfigurationFile(const std::string& path, bool required, DatabaseChoices& choices,
                           std::string& error);

// Works out what to load from the file's settings and then commandLine's. Indexes that name a
// database not served, and the search's troubles, are said in notes. False, with error, when
// the configuration file cannot be read or is malformed.
bool PlanDatabases(const DatabaseChoices& commandLine, const CatalogueSources& sources,
                   DatabasePlan& plan, std::vector<std::string>& notes, std::string& error);

}  // namespace websterd
