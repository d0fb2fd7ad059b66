// Room for the descriptors that websterd's connections will take, made before they are opened.
#pragma once

#include <sys/resource.h>

namespace websterd {

// Raises the soft limit on open descriptors towards `wanted`, as far as the hard limit allows,
// and grows the process's descriptor table to hold that many now. Returns the limit reached.
//
// Call it while the process has one thread. The kernel grows a descriptor table shared by
// several threads only after a grace period of RCU, tens of milliseconds in which every thread
// that opens or closes a descriptor waits: at start-up, once the loading threads run, and again
// each time the connections outgrow the table while the loops serve.
rlim_t ReserveDescriptors(rlim_t wanted);

}  // namespace websterd
