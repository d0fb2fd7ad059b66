// Writes that fail or crash part way: the settings file must always read as the old file or the
// new one, whole.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "settings/profile_write_faults.h"
#include "settings/settings_file.h"
#include "tests/support/scratch_folder.h"

namespace profile {
namespace {

using lexidor::test_support::ReadFile;
using lexidor::test_support::ScratchFolder;
using lexidor::test_support::WriteFile;

constexpr const char* kOld =
    "; kept\n[Lexidor]\nxpos=10\nypos=20\nnServers=1\nserver0=dict.example\n";
// Differs from kOld in the xpos value alone. The new value is two characters longer, 67 bytes
// against 65, so a file cut short or mixed from both cannot compare equal to either text.
constexpr const char* kNew =
    "; kept\n[Lexidor]\nxpos=-250\nypos=20\nnServers=1\nserver0=dict.example\n";
constexpr lexidor::WindowPosition kOldPosition{10, 20};
constexpr lexidor::WindowPosition kNewPosition{-250, 20};

// Holds a fault in place for one scope. The destructor sets the default faults rather than those
// set before, so guards must not be nested.
class FaultGuard {
  public:
    explicit FaultGuard(const WriteFaults& faults) { SetWriteFaultsForTesting(faults); }
    ~FaultGuard() { SetWriteFaultsForTesting({}); }
};

// Every fault that a write of a file of newSize bytes can meet: each step, and the writing
// stopping after each byte count.
std::vector<WriteFaults> EveryFault(size_t newSize) {
    std::vector<WriteFaults> faults = {{WriteStep::kCreateTemporary, 0, false},
                                       {WriteStep::kSync, 0, false},
                                       {WriteStep::kRename, 0, false}};
    // The count is the number of bytes let through before the fault, so it stops at newSize - 1,
    // where the last byte is still missing. The 67 bytes of kNew give counts 0 to 66, which with
    // the three other steps makes 70 faults.
    for (size_t bytes = 0; bytes < newSize; ++bytes) {
        faults.push_back({WriteStep::kWrite, bytes, false});
    }
    return faults;
}

std::string Describe(const WriteFaults& faults) {
    switch (faults.step) {
        case WriteStep::kCreateTemporary:
            return "creating the temporary file";
        case WriteStep::kWrite:
            return "writing after " + std::to_string(faults.bytesBeforeFault) + " bytes";
        case WriteStep::kSync:
            return "flushing";
        case WriteStep::kRename:
            return "renaming";
        case WriteStep::kNone:
            break;
    }
    return "nothing";
}

TEST(WriteFaults, FailedWriteLeavesOldFileAndNoLitter) {
    ScratchFolder dir;
    const std::string path = dir.Path("lexidor.ini");
    WriteFile(path, kOld);
    for (const WriteFaults& faults : EveryFault(std::string(kNew).size())) {
        SCOPED_TRACE(Describe(faults));
        {
            // The inner block clears the fault before the checks below and before the next round
            // sets its own.
            const FaultGuard guard(faults);
            EXPECT_FALSE(lexidor::WriteWindowPosition(path.c_str(), kNewPosition));
        }
        EXPECT_EQ(ReadFile(path), kOld);
        EXPECT_EQ(lexidor::ReadWindowPosition(path.c_str()), kOldPosition);
        // The lock file is expected to stay after a failed write; a temporary file left behind
        // would show up as an extra name.
        EXPECT_EQ(dir.FileNames(), (std::set<std::string>{"lexidor.ini", "lexidor.ini.lock"}));
    }
    ASSERT_TRUE(lexidor::WriteWindowPosition(path.c_str(), kNewPosition));
    EXPECT_EQ(ReadFile(path), kNew);
}

TEST(WriteFaults, FailedFirstWriteCreatesNoFile) {
    ScratchFolder dir;
    const std::string path = dir.Path("lexidor.ini");
    // With no old file, the new one holds just the section and the two position keys: 28 bytes, so
    // 31 faults. Nothing is created between rounds, so each one starts without a settings file as
    // long as the rounds before it passed.
    for (const WriteFaults& faults :
         EveryFault(std::string("[Lexidor]\nxpos=-250\nypos=20\n").size())) {
        SCOPED_TRACE(Describe(faults));
        const FaultGuard guard(faults);
        EXPECT_FALSE(lexidor::WriteWindowPosition(path.c_str(), kNewPosition));
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

// A writer killed at any point leaves the old file whole; the next writer is not hindered by
// what the dead one left behind.
TEST(WriteFaults, CrashAtAnyPointLeavesOldFile) {
    ScratchFolder dir;
    const std::string path = dir.Path("lexidor.ini");
    WriteFile(path, kOld);
    // Taken by value, unlike in the tests above, because crash is switched on in the copy.
    for (WriteFaults faults : EveryFault(std::string(kNew).size())) {
        SCOPED_TRACE(Describe(faults));
        faults.crash = true;
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            // Set after the fork, so the fault exists only in the child's memory. The parent needs
            // no guard, and its own write after the loop runs without faults.
            SetWriteFaultsForTesting(faults);
            (void)lexidor::WriteWindowPosition(path.c_str(), kNewPosition);
            // Reached only if the write returned instead of crashing. The child must end here:
            // going on would run the rest of the test in a second process, and its copy of dir
            // would remove the folder the parent still uses.
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The exit status means something only after a normal exit, so a child ended by a signal
        // stops the test here.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), kCrashExitStatus);
        EXPECT_EQ(ReadFile(path), kOld);
    }
    ASSERT_TRUE(lexidor::WriteWindowPosition(path.c_str(), kNewPosition));
    EXPECT_EQ(ReadFile(path), kNew);
}

// Each of the settings file's writers says whether its change reached the file; with no settings
// path at all, none of them can.
TEST(WriteFaults, EverySettingsWriterTellsWhetherItWrote) {
    struct Writer {
        const char* name;
        std::function<bool(const char* path)> write;
    };
    // Each change has to alter kOld, or the comparison after the successful write would fail: the
    // deleted address is the one kOld lists, and the position differs from 10, 20.
    const Writer writers[] = {
        {"AddServerEntry",
         [](const char* path) { return lexidor::AddServerEntry(path, "b.example", "2628"); }},
        {"DeleteServerEntries",
         [](const char* path) { return lexidor::DeleteServerEntries(path, "dict.example"); }},
        {"WriteWindowPosition",
         [](const char* path) {
             return lexidor::WriteWindowPosition(path, {30, 40});
         }},
        {"WriteNoIndex", [](const char* path) { return lexidor::WriteNoIndex(path, true); }},
        {"WriteWordHistory",
         [](const char* path) { return lexidor::WriteWordHistory(path, {"cat"}); }},
    };
    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.name);
        // A new folder for each writer, so that it starts from kOld and not from the previous
        // writer's result.
        ScratchFolder dir;
        const std::string path = dir.Path("lexidor.ini");
        WriteFile(path, kOld);
        {
            const FaultGuard guard({WriteStep::kCreateTemporary, 0, false});
            EXPECT_FALSE(writer.write(path.c_str()));
        }
        EXPECT_EQ(ReadFile(path), kOld);
        // The same call as under the fault, now that the guard is gone, which shows that the fault
        // alone made it fail.
        EXPECT_TRUE(writer.write(path.c_str()));
        EXPECT_NE(ReadFile(path), kOld);
        EXPECT_FALSE(writer.write(""));
        EXPECT_FALSE(writer.write(nullptr));
    }
}

}  // namespace
}  // namespace profile
