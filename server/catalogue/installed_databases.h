// The dictd-format databases that Debian's dictionary packages have installed: every NAME whose
// NAME.index lies beside NAME.dict.dz or NAME.dict, each under its file's name, in the order
// that dictd's order file gives (/etc/dictd/dictd.order, which dictdconfig reads the same way):
// a list of names and folders parted by blanks and line breaks, "#" starting a comment to the
// line's end; a name without a leading "/" lies in the databases' folder, an entry with a
// trailing "/" is a folder whose databases all come there, in the order of their names; a
// name listed twice comes where it was listed first. Without an order file, the folder's
// databases come in the order of their names. Whether a database can be read is found out by
// loading it (databases.h); this file only looks at names.
#pragma once

#include <string>
#include <vector>

#include "server/databases/databases.h"

namespace websterd {

inline constexpr const char* kDictdFolder = "/usr/share/dictd";
inline constexpr const char* kDictdOrderFile = "/etc/dictd/dictd.order";

// The databases found, none of them required. An order file that exists but cannot be read is
// said in notes, and the folder is taken as if there were none.
std::vector<DatabasePlan::Database> FindInstalledDatabases(const std::string& folder,
                                                           const std::string& orderFile,
                                                           std::vector<std::string>& notes);

}  // namespace websterd
