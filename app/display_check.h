#pragma once

// Whether the desktop program can expect a display before Qt tries to open one: Qt ends the
// process with an abort when its window system is out of reach, so the entry asks first and
// says plainly what is missing. Plain text handling on the environment; no Qt here.

#include <string>

namespace lexidor {

struct DisplayEnvironment {
    std::string display;         // DISPLAY
    std::string waylandDisplay;  // WAYLAND_DISPLAY
    std::string qtPlatform;      // QT_QPA_PLATFORM, or the value of a -platform argument
};

// False only when every window system Qt would try is X11 or Wayland and neither names a
// display; Qt's other platforms (offscreen, vnc, eglfs, ...) need none.
bool DisplayReachable(const DisplayEnvironment& environment);

// The running process's environment, with a -platform argument taking QT_QPA_PLATFORM's place
// as it does for Qt.
DisplayEnvironment CurrentDisplayEnvironment(int argc, char** argv);

// Printed on stderr when no display is reachable; the program then ends with status 1.
inline constexpr const char* kNoDisplayMessage =
    "lexidor: no display; set DISPLAY or WAYLAND_DISPLAY\n";

}  // namespace lexidor
