// Log: the line with its priority as stderr needs it, written at once.

#include "server/service_log.h"

#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace websterd {

void Log(LogPriority priority, std::string_view line) {
    // Where stderr leads is settled by how the process was started; asked once.
    static const LogDestination destination =
        DestinationOf(STDERR_FILENO, ::getenv("JOURNAL_STREAM"));
    const std::string text = LogText(priority, line, destination);
    // A log line that cannot be written is lost; there is nowhere else to report it.
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
}

}  // namespace websterd
