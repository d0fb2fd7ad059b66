// TakeActivatedListeners: the LISTEN_PID and LISTEN_FDS variables read, the descriptors checked
// and shared out over the loops, as ListenOn shares its one socket.

#include "server/process/socket_activation.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace websterd {
namespace {

// The first descriptor handed over; 0 to 2 are the standard streams.
constexpr int kFirstActivatedFd = 3;

bool ParseNumber(std::string_view text, long long& value) {
    const char* end = text.data() + text.size();
    const auto [stop, fault] = std::from_chars(text.data(), end, value);
    return !text.empty() && fault == std::errc() && stop == end;
}

bool IsListeningStreamSocket(int fd) {
    int type = 0;
    int listening = 0;
    socklen_t length = sizeof type;
    if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM) {
        return false;
    }
    length = sizeof listening;
    return ::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &length) == 0 && listening != 0;
}

// A duplicate of fd that the loop owns, non-blocking and closed on exec.
base::FileDescriptor LoopListener(int fd, std::string& error) {
    base::FileDescriptor copy(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
    if (!copy.Valid() || ::fcntl(copy.Get(), F_SETFL, O_NONBLOCK) != 0) {
        error = "cannot take over descriptor " + std::to_string(fd) + ": " + std::strerror(errno);
        return base::FileDescriptor();
    }
    return copy;
}

std::string BoundAddress(int fd) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return AddressText(reinterpret_cast<sockaddr*>(&address));
}

// The name systemd gives the descriptor at index in LISTEN_FDNAMES (the socket unit's
// FileDescriptorName=), empty when none is given.
std::string DescriptorName(const std::string& names, int index) {
    size_t start = 0;
    for (int i = 0; i < index; ++i) {
        start = names.find(':', start);
        if (start == std::string::npos) {
            return {};
        }
        ++start;
    }
    return names.substr(start, names.find(':', start) - start);
}

// Gives each of loopCount loops (at least one per descriptor) a duplicate of one of fds.
bool ShareAmongLoops(const std::vector<int>& fds, unsigned loopCount, Listeners& listeners,
                     std::string& error) {
    if (fds.empty()) {
        return true;
    }
    for (const int fd : fds) {
        listeners.addresses.push_back(BoundAddress(fd));
    }
    const unsigned loops = std::max(loopCount, static_cast<unsigned>(fds.size()));
    for (unsigned i = 0; i < loops; ++i) {
        base::FileDescriptor listener = LoopListener(fds[i % fds.size()], error);
        if (!listener.Valid()) {
            listeners.sockets.clear();
            return false;
        }
        listeners.sockets.push_back(std::move(listener));
    }
    return true;
}

}  // namespace

Activation TakeActivatedListeners(unsigned loopCount, Listeners& listeners,
                                  Listeners& dictListeners, std::string& error) {
    const char* pidText = std::getenv("LISTEN_PID");
    const char* countText = std::getenv("LISTEN_FDS");
    if (pidText == nullptr || countText == nullptr) {
        return Activation::kNone;
    }
    long long pid = 0;
    long long count = 0;
    if (!ParseNumber(pidText, pid) || !ParseNumber(countText, count) || count < 0 || count > 1024) {
        error = std::string("cannot read the sockets handed over: LISTEN_PID=") + pidText +
                " LISTEN_FDS=" + countText;
        return Activation::kFailed;
    }
    // Variables meant for another process, inherited by mistake: its sockets are not ours.
    if (pid != ::getpid() || count == 0) {
        return Activation::kNone;
    }
    const char* namesText = std::getenv("LISTEN_FDNAMES");
    const std::string names = namesText != nullptr ? namesText : "";
    ::unsetenv("LISTEN_PID");
    ::unsetenv("LISTEN_FDS");
    ::unsetenv("LISTEN_FDNAMES");

    const int handedOver = static_cast<int>(count);
    std::vector<int> webster;
    std::vector<int> dict;
    for (int fd = kFirstActivatedFd; fd < kFirstActivatedFd + handedOver; ++fd) {
        if (!IsListeningStreamSocket(fd)) {
            error = "descriptor " + std::to_string(fd) +
                    " handed over is not a listening stream socket";
            return Activation::kFailed;
        }
        (DescriptorName(names, fd - kFirstActivatedFd) == kDictDescriptorName ? dict : webster)
            .push_back(fd);
    }
    listeners = Listeners();
    dictListeners = Listeners();
    if (!ShareAmongLoops(webster, loopCount, listeners, error) ||
        !ShareAmongLoops(dict, loopCount, dictListeners, error)) {
        return Activation::kFailed;
    }
    // The loops hold their own duplicates; the originals would only stay open unused.
    for (int fd = kFirstActivatedFd; fd < kFirstActivatedFd + handedOver; ++fd) {
        ::close(fd);
    }
    return Activation::kTaken;
}

}  // namespace websterd
