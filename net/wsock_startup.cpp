// WSAStartup and WSACleanup: the layer counts its users, as Windows Sockets does, and every
// socket operation checks that it has been started.

#include <atomic>
#include <cstring>

#include "net/wsock.h"
#include "net/wsock_internal.h"

namespace wsock {
namespace {

constexpr uint16_t kVersion11 = 0x0101;  // low byte major 1, high byte minor 1

std::atomic<int> startupCount{0};

constexpr uint8_t Major(uint16_t version) {
    return version & 0xFF;
}
constexpr uint8_t Minor(uint16_t version) {
    return version >> 8;
}

}  // namespace

int WSAStartup(uint16_t versionRequested, WSADATA* data) {
    if (data == nullptr) {
        return WSAEFAULT;
    }
    std::memset(data, 0, sizeof *data);
    data->wVersion = kVersion11;
    data->wHighVersion = kVersion11;
    std::strcpy(data->szDescription, "Lexidor sockets over BSD sockets");
    std::strcpy(data->szSystemStatus, "Running");
    data->iMaxSockets = 1024;
    data->iMaxUdpDg = 0;
    const bool belowOneOne = Major(versionRequested) < 1 ||
                             (Major(versionRequested) == 1 && Minor(versionRequested) < 1);
    if (belowOneOne) {
        return WSAVERNOTSUPPORTED;
    }
    ++startupCount;
    return 0;
}

int WSACleanup() {
    int count = startupCount.load();
    while (count > 0) {
        if (startupCount.compare_exchange_weak(count, count - 1)) {
            return 0;
        }
    }
    return detail::Fail(WSANOTINITIALISED);
}

namespace detail {

bool RequireStartup() {
    if (startupCount.load() > 0) {
        return true;
    }
    Fail(WSANOTINITIALISED);
    return false;
}

}  // namespace detail
}  // namespace wsock
