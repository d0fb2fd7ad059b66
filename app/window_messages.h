#pragma once

// The messages of the main window's procedure, with their numbers. The command message, its
// notification codes and the packing of its parameters are the dialogs' too
// (resources/dialog_messages.h); control ids are in resources/resource_ids.h, the socket
// message in net/connection_manager.h. No Qt here.

#include <cstdint>

#include "resources/dialog_messages.h"

namespace lexidor {

constexpr unsigned WM_CREATE = 0x0001;
constexpr unsigned WM_DESTROY = 0x0002;
constexpr unsigned WM_CLOSE = 0x0010;
constexpr unsigned WM_SYSCOLORCHANGE = 0x0015;
constexpr unsigned WM_USER = 0x0400;
// lParam: the address of one NUL-terminated piece of transcript.
constexpr unsigned WM_APPENDTEXT = WM_USER + 10;

// The result of a window procedure.
using LRESULT = intptr_t;

}  // namespace lexidor
