// DestinationOf and LogText.

#include "server/log/log_priority.h"

#include <sys/stat.h>

#include <charconv>
#include <cstdint>

namespace websterd {
namespace {

bool ParseDecimal(std::string_view text, uint64_t& value) {
    const char* end = text.data() + text.size();
    const auto [stop, fault] = std::from_chars(text.data(), end, value);
    // from_chars stops without a fault at the first non-digit, so "12x" is caught only by stop ==
    // end; a number beyond 64 bits sets fault.
    return !text.empty() && fault == std::errc() && stop == end;
}

}  // namespace

LogDestination DestinationOf(int fd, const char* journalStream) {
    if (journalStream == nullptr) {
        return LogDestination::kPlain;
    }
    const std::string_view text(journalStream);
    const size_t colon = text.find(':');
    uint64_t device = 0;
    uint64_t inode = 0;
    struct stat status {};
    // The colon is checked first because npos + 1 wraps to 0, which would read the whole text as
    // the inode. Malformed text or a failing fstat means plain lines, never an error.
    if (colon == std::string_view::npos || !ParseDecimal(text.substr(0, colon), device) ||
        !ParseDecimal(text.substr(colon + 1), inode) || ::fstat(fd, &status) != 0) {
        return LogDestination::kPlain;
    }
    // stderr redirected elsewhere by hand keeps the variable but no longer is the journal.
    return status.st_dev == device && status.st_ino == inode ? LogDestination::kJournal
                                                             : LogDestination::kPlain;
}

std::string LogText(LogPriority priority, std::string_view line, LogDestination destination) {
    std::string text;
    if (destination == LogDestination::kJournal) {
        // The enumerators' values are the syslog numbers themselves, so the cast alone turns
        // kWarning into "<4>"; changing them would change the priority the journal files.
        text = "<" + std::to_string(static_cast<int>(priority)) + ">";
    }
    text += "websterd: ";
    text += line;
    text += '\n';
    return text;
}

}  // namespace websterd
