// WSAAsyncSelect over the layer's SocketWatcher: a readable socket posts one notification to
// its window and is then left alone until the next recv on it, so that the window's queue
// holds at most one notification per socket at a time, as with Windows Sockets.

#include "net/wsock.h"
// System headers after the layer's own: they define some of its names as macros.
#include <fcntl.h>

namespace wsock {
namespace {

bool MakeNonBlocking(SOCKET s) {
    const int flags = ::fcntl(s, F_GETFL);
    return flags >= 0 && ::fcntl(s, F_SETFL, flags | O_NONBLOCK) == 0;
}

}  // namespace

int SocketsLayer::WSAAsyncSelect(SOCKET s, MessageWindow& window, unsigned message, long events) {
    if (!RequireStartup()) {
        return SOCKET_ERROR;
    }
    if (watcher_ == nullptr || (events & ~FD_READ) != 0) {
        return Fail(WSAEINVAL);
    }
    if (!MakeNonBlocking(s)) {
        return FailFromErrno();
    }
    ForgetNotification(s);
    if (events == 0) {
        return 0;
    }
    registrations_[s] = Registration{&window, message};
    watcher_->Watch(s, [this, s] { PostReadNotification(s); });
    watcher_->SetEnabled(s, true);
    return 0;
}

void SocketsLayer::PostReadNotification(SOCKET s) {
    const auto found = registrations_.find(s);
    if (found == registrations_.end()) {
        return;
    }
    watcher_->SetEnabled(s, false);
    found->second.window->PostMessage(found->second.message, static_cast<uintptr_t>(s),
                                      MAKELONG(static_cast<uint16_t>(FD_READ), 0));
}

void SocketsLayer::RearmNotification(SOCKET s) {
    if (registrations_.contains(s)) {
        watcher_->SetEnabled(s, true);
    }
}

void SocketsLayer::ForgetNotification(SOCKET s) {
    if (registrations_.erase(s) != 0) {
        watcher_->Forget(s);
    }
}

}  // namespace wsock
