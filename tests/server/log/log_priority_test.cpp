// When a log line carries its priority: only when JOURNAL_STREAM names the very stream the line
// is written to.

#include "server/log/log_priority.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace websterd {
namespace {

// Asks DestinationOf about a stream whose device and inode are known, then checks that LogText
// puts the priority in front only for the journal. The match is exact: device, colon, inode, with
// nothing before or after. A variable with other contents, or none at all, means plain text.
TEST(LogPriorityTest, JournalOnlyWhenTheVariableNamesThisStream) {
    // A temporary file has an identity of its own, so the result does not depend on where the test
    // run's stderr goes.
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    const int fd = ::fileno(file);
    struct stat status {};
    ASSERT_EQ(::fstat(fd, &status), 0);
    const std::string device = std::to_string(status.st_dev);
    const std::string inode = std::to_string(status.st_ino);

    struct Case {
        std::string journalStream;
        LogDestination expected;
    };
    // The two near misses change one half each, so comparing the inode alone or the device alone
    // would fail here.
    const Case cases[] = {
        {device + ":" + inode, LogDestination::kJournal},
        // another stream: stderr redirected after systemd set the variable
        {device + ":" + std::to_string(status.st_ino + 1), LogDestination::kPlain},
        {std::to_string(status.st_dev + 1) + ":" + inode, LogDestination::kPlain},
        // malformed
        {"", LogDestination::kPlain},
        {":", LogDestination::kPlain},
        {device + ":", LogDestination::kPlain},
        {":" + inode, LogDestination::kPlain},
        {device + inode, LogDestination::kPlain},
        {device + ":" + inode + ":1", LogDestination::kPlain},
        {" " + device + ":" + inode, LogDestination::kPlain},
        {device + ":" + inode + "x", LogDestination::kPlain},
        {"99999999999999999999999:1", LogDestination::kPlain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.journalStream);
        EXPECT_EQ(DestinationOf(fd, c.journalStream.c_str()), c.expected);
    }
    // Null is what getenv gives for an unset variable.
    EXPECT_EQ(DestinationOf(fd, nullptr), LogDestination::kPlain);
    // Closing comes last, since the cases above need the descriptor open; after it even the text
    // that matched before gives plain.
    std::fclose(file);
    EXPECT_EQ(DestinationOf(fd, (device + ":" + inode).c_str()), LogDestination::kPlain);
}

// The digits are the syslog levels: 3 for errors, 4 for warnings, 6 for information.
TEST(LogPriorityTest, JournalLinesOpenWithTheirPriority) {
    struct Case {
        LogPriority priority;
        LogDestination destination;
        const char* expected;
    };
    const Case cases[] = {
        {LogPriority::kError, LogDestination::kJournal, "<3>websterd: it\n"},
        {LogPriority::kWarning, LogDestination::kJournal, "<4>websterd: it\n"},
        {LogPriority::kInfo, LogDestination::kJournal, "<6>websterd: it\n"},
        {LogPriority::kError, LogDestination::kPlain, "websterd: it\n"},
        {LogPriority::kInfo, LogDestination::kPlain, "websterd: it\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(LogText(c.priority, "it", c.destination), c.expected);
    }
}

}  // namespace
}  // namespace websterd
