#pragma once

// Keeps what the window holds when the process ends without the window being destroyed: Qt's
// X11 platform calls exit() as soon as it finds the connection to the display broken (the X
// server gone, the session ended), and exit() runs no destructor of ours. While an object
// lives, a handler registered with std::atexit calls its save function once at such an exit;
// afterwards, as on every normal end, the handler does nothing. One object at a time.
//
// It cannot help where the process ends without exit(): a SIGKILL, a crash, or _exit().

#include <functional>

namespace lexidor {

class ExitTimeSave {
  public:
    explicit ExitTimeSave(std::function<void()> save);
    ~ExitTimeSave();
    ExitTimeSave(const ExitTimeSave&) = delete;
    ExitTimeSave& operator=(const ExitTimeSave&) = delete;
};

}  // namespace lexidor
