// ReportUnsavedSettings on the standard error stream.

#include "app/settings_write_failure.h"

#include <cstdio>

namespace lexidor {

void ReportUnsavedSettings(const char* iniPath, const char* what) {
    std::fprintf(stderr, "lexidor: could not write %s to %s\n", what, iniPath);
}

}  // namespace lexidor
