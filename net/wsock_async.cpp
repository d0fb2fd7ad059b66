// WSAAsyncSelect over the installed SocketWatcher: a readable socket posts one notification to
// its window and is then left alone until the next recv on it, so that the window's queue
// holds at most one notification per socket at a time, as with Windows Sockets.

#include "net/wsock.h"
// System headers after the layer's own: they define some of its names as macros.
#include <fcntl.h>

#include <unordered_map>

#include "net/wsock_internal.h"

namespace wsock {
namespace {

struct Registration {
    MessageWindow* window;
    unsigned message;
};

SocketWatcher* installedWatcher = nullptr;
std::unordered_map<SOCKET, Registration> registrations;

void PostReadNotification(SOCKET s) {
    const auto found = registrations.find(s);
    if (found == registrations.end()) {
        return;
    }
    installedWatcher->SetEnabled(s, false);
    found->second.window->PostMessage(found->second.message, static_cast<uintptr_t>(s),
                                      MAKELONG(static_cast<uint16_t>(FD_READ), 0));
}

bool MakeNonBlocking(SOCKET s) {
    const int flags = ::fcntl(s, F_GETFL);
    return flags >= 0 && ::fcntl(s, F_SETFL, flags | O_NONBLOCK) == 0;
}

}  // namespace

// The watcher given before may already be gone, so it is not asked to forget anything; what it
// still calls back for finds no registration and posts nothing.
void SetSocketWatcher(SocketWatcher* watcher) {
    registrations.clear();
    installedWatcher = watcher;
}

int WSAAsyncSelect(SOCKET s, MessageWindow& window, unsigned message, long events) {
    if (!detail::RequireStartup()) {
        return SOCKET_ERROR;
    }
    if (installedWatcher == nullptr || (events & ~FD_READ) != 0) {
        return detail::Fail(WSAEINVAL);
    }
    if (!MakeNonBlocking(s)) {
        return detail::FailFromErrno();
    }
    detail::ForgetNotification(s);
    if (events == 0) {
        return 0;
    }
    registrations[s] = Registration{&window, message};
    installedWatcher->Watch(s, [s] { PostReadNotification(s); });
    installedWatcher->SetEnabled(s, true);
    return 0;
}

namespace detail {

void RearmNotification(SOCKET s) {
    if (registrations.contains(s)) {
        installedWatcher->SetEnabled(s, true);
    }
}

void ForgetNotification(SOCKET s) {
    if (registrations.erase(s) != 0) {
        installedWatcher->Forget(s);
    }
}

}  // namespace detail
}  // namespace wsock
