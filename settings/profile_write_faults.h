#pragma once

// A seam through which tests make the writing of a settings file fail at a chosen step, the way
// a full disk, an I/O error or a crash would. The program itself never sets it.

#include <cstddef>

namespace profile {

enum class WriteStep {
    kNone,             // no fault
    kCreateTemporary,  // the temporary file cannot be created
    kWrite,            // writing stops with "no space" after bytesBeforeFault bytes
    kSync,             // flushing the temporary file to disk fails
    kRename,           // putting the temporary file in place fails
};

struct WriteFaults {
    WriteStep step = WriteStep::kNone;
    size_t bytesBeforeFault = 0;
    // End the process at the fault, with exit status kCrashExitStatus, instead of failing: what a
    // crash or a power cut leaves behind. For tests that write from a child process.
    bool crash = false;
};

constexpr int kCrashExitStatus = 86;

// Applies to every later write in this process until it is set again.
void SetWriteFaultsForTesting(const WriteFaults& faults);

}  // namespace profile
