// What DICT says about a database beside its definitions: the short description that SHOW DB
// and every definition's 151 line carry, and the text of SHOW INFO. Both are taken from the
// database's own entries, as dictd-format databases hold them ("00-database-short",
// "00-database-info"), the headword line that opens such an entry left out. It does not
// decide which databases are served, nor under which names.
#pragma once

#include <string>

#include "server/databases/dictionary.h"

namespace websterd {

// One line, blanks at its ends trimmed; empty when the database has no such entry.
std::string ShortDescription(const Dictionary& dictionary);

// The information text, lines ended by LF; empty when the database has none.
std::string InformationText(const Dictionary& dictionary);

}  // namespace websterd
