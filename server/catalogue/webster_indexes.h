// Which of the databases found answer the webster indexes when the admin does not say:
// "dictionary" is GCIDE and then every other English dictionary, "thesaurus" WordNet and then
// any other thesaurus. A database is told by its file's name, the one thing every package
// settles: "gcide"; "wn" and a name that holds "thesaurus" (moby-thesaurus) are thesauri; a
// name of two language codes joined by a dash (FreeDict's eng-deu, fra-eng) is a translation
// dictionary and in neither; every other name (jargon, foldoc, devil, vera, ...) an English
// dictionary.
#pragma once

#include <vector>

#include "server/databases/databases.h"

namespace websterd {

// The two indexes over databases, each left out when none of its databases is there.
std::vector<DatabasePlan::Index> DefaultWebsterIndexes(
    const std::vector<DatabasePlan::Database>& databases);

}  // namespace websterd
