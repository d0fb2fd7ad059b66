// Log: "websterd: " and the line, written at once.

#include "server/service_log.h"

#include <unistd.h>

#include <string>

namespace websterd {

void Log(std::string_view line) {
    std::string text = "websterd: ";
    text += line;
    text += '\n';
    // A log line that cannot be written is lost; there is nowhere else to report it.
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
}

}  // namespace websterd
