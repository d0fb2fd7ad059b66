#include "server/process/reserve_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

#include "base/file_descriptor.h"

namespace websterd {

rlim_t ReserveDescriptors(rlim_t wanted) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return 0;
    }
    if (limit.rlim_cur < wanted) {
        limit.rlim_cur =
            limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &limit);
        ::getrlimit(RLIMIT_NOFILE, &limit);
    }
    // A descriptor numbered at the top of the room makes the kernel size the table for all of
    // it, and the table keeps that size once the descriptor is closed.
    const rlim_t top = std::min({wanted, limit.rlim_cur, rlim_t{INT_MAX}});
    const base::FileDescriptor any(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (any.Valid() && top > 0) {
        const base::FileDescriptor atTheTop(
            ::fcntl(any.Get(), F_DUPFD_CLOEXEC, static_cast<int>(top - 1)));
    }
    return limit.rlim_cur;
}

}  // namespace websterd
