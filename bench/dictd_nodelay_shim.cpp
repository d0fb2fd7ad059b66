// Loaded into dictd with LD_PRELOAD for the server comparison: every socket that dictd accepts
// gets TCP_NODELAY before dictd sees it. dictd writes a reply in several small pieces without
// that option, so on loopback each reply waits for the peer's delayed acknowledgement (some
// 40 ms); with it, dictd is measured by its own work, the way a tuned deployment would run it.
// dictd's own code is not changed, and nothing else about its sockets is.
#include <dlfcn.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace {

int WithNoDelay(int socket) {
    if (socket >= 0) {
        const int on = 1;
        // A socket that is not TCP (a Unix one) refuses the option; it is served as it is.
        setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    return socket;
}

template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int accept(int listener, sockaddr* address, socklen_t* length) {
    static const auto next = Next<int (*)(int, sockaddr*, socklen_t*)>("accept");
    return WithNoDelay(next(listener, address, length));
}

extern "C" int accept4(int listener, sockaddr* address, socklen_t* length, int flags) {
    static const auto next = Next<int (*)(int, sockaddr*, socklen_t*, int)>("accept4");
    return WithNoDelay(next(listener, address, length, flags));
}
