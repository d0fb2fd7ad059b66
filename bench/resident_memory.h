#pragma once

// The process's resident set, from the kernel's own account, for the benchmarks that report
// memory beside their times.

#include <fstream>
#include <string>

namespace lexidor {

// In MiB; 0 when the kernel does not tell.
inline double ResidentMiB() {
    std::ifstream status("/proc/self/status");
    std::string field;
    while (status >> field) {
        if (field == "VmRSS:") {
            double kib = 0;
            status >> kib;
            return kib / 1024.0;
        }
    }
    return 0;
}

}  // namespace lexidor
