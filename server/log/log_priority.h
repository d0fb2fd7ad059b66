// How important a line of websterd's log is, and how it says so: when stderr is the journal
// (systemd tells by JOURNAL_STREAM, the device and inode of the stream it connected), each line
// opens with its syslog priority, "<3>" for an error, "<4>" for a warning, "<6>" for
// information, which journald files and strips; anywhere else lines stay plain. It does not
// write anything.
#pragma once

#include <string>
#include <string_view>

namespace websterd {

enum class LogPriority { kError = 3, kWarning = 4, kInfo = 6 };

enum class LogDestination { kPlain, kJournal };

// Where lines written to fd land: kJournal when journalStream (the value of JOURNAL_STREAM,
// "DEVICE:INODE" in decimal; null when unset) names that descriptor's device and inode.
LogDestination DestinationOf(int fd, const char* journalStream);

// "websterd: " and the line with its line end, behind the priority for the journal.
std::string LogText(LogPriority priority, std::string_view line, LogDestination destination);

}  // namespace websterd
