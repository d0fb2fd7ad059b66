// Listening sockets handed over by systemd (socket activation): when LISTEN_PID names this
// process, the LISTEN_FDS descriptors from 3 on are websterd's listeners, already bound by the
// socket unit, so the process itself needs no privileges for the port. It only takes them over;
// binding its own sockets is service_listener.h's.
#pragma once

#include <string_view>

#include "server/loop/service_listener.h"

namespace websterd {

enum class Activation { kNone, kTaken, kFailed };

// The name (LISTEN_FDNAMES, a socket unit's FileDescriptorName=) of the sockets that speak DICT;
// every other socket handed over speaks webster.
inline constexpr std::string_view kDictDescriptorName = "dict";

// kNone when the environment hands nothing to this process. kTaken: listeners holds loopCount
// sockets or more (at least one per webster socket handed over, the loops spread over them),
// each non-blocking, close-on-exec and a duplicate of a socket handed over, and dictListeners
// the same for the DICT sockets (none when none is named so); the variables are then removed,
// so that nothing started from here takes the sockets for its own. kFailed: a variable is
// malformed or a descriptor is not a listening stream socket; error says which.
Activation TakeActivatedListeners(unsigned loopCount, Listeners& listeners,
                                  Listeners& dictListeners, std::string& error);

}  // namespace websterd
