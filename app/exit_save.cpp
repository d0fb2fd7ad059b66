#include "app/exit_save.h"

#include <cstdlib>
#include <utility>

namespace lexidor {
namespace {

// The save of the living object; empty when there is none. Only the window's thread sets it,
// and only that thread's exit() is of interest (Qt's own, from its event loop).
std::function<void()>& PendingSave() {
    static std::function<void()> save;
    return save;
}

void SaveAtExit() {
    std::function<void()> save = std::exchange(PendingSave(), nullptr);
    if (save) {
        save();
    }
}

}  // namespace

ExitTimeSave::ExitTimeSave(std::function<void()> save) {
    // exit() undoes static objects and runs handlers in the reverse order of their making, so
    // the pending save is made before the handler is registered, to outlive its run.
    std::function<void()>& pending = PendingSave();
    static const bool registered = std::atexit(SaveAtExit) == 0;
    if (registered) {
        pending = std::move(save);
    }
}

ExitTimeSave::~ExitTimeSave() {
    PendingSave() = nullptr;
}

}  // namespace lexidor
