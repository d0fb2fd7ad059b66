#include "app/display_check.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace lexidor {
namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

bool StartsWith(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}

// Qt takes a list of platforms separated by ";" and uses the first that starts; a platform's
// options follow its name after ":".
bool NeedsDisplay(std::string_view platform) {
    const std::string_view name = platform.substr(0, platform.find(':'));
    return StartsWith(name, "xcb") || StartsWith(name, "wayland");
}

}  // namespace

bool DisplayReachable(const DisplayEnvironment& environment) {
    if (!environment.display.empty() || !environment.waylandDisplay.empty()) {
        return true;
    }
    // Unset, Qt on Debian starts with X11 or Wayland. Empty entries of a list name nothing.
    std::string_view platforms = environment.qtPlatform;
    while (!platforms.empty()) {
        const size_t separator = platforms.find(';');
        const std::string_view platform = platforms.substr(0, separator);
        if (!platform.empty() && !NeedsDisplay(platform)) {
            return true;
        }
        platforms.remove_prefix(separator == std::string_view::npos ? platforms.size()
                                                                    : separator + 1);
    }
    return false;
}

DisplayEnvironment CurrentDisplayEnvironment(int argc, char** argv) {
    DisplayEnvironment environment{Environment("DISPLAY"), Environment("WAYLAND_DISPLAY"),
                                   Environment("QT_QPA_PLATFORM")};
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) {
            environment.qtPlatform = argv[i + 1];
        }
    }
    return environment;
}

}  // namespace lexidor
