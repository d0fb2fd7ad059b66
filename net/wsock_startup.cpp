// The layer's life: made with its watcher, WSAStartup and WSACleanup counting its users as
// Windows Sockets does, and the check that every socket operation makes that it has been
// started.

#include <cstring>

#include "net/wsock.h"
#include "net/wsock_internal.h"

namespace wsock {
namespace {

constexpr uint16_t kVersion11 = 0x0101;  // low byte major 1, high byte minor 1

constexpr uint8_t Major(uint16_t version) {
    return version & 0xFF;
}
constexpr uint8_t Minor(uint16_t version) {
    return version >> 8;
}

}  // namespace

SocketsLayer::SocketsLayer(SocketWatcher* watcher, std::chrono::milliseconds waitLimit,
                           Resolver resolver)
    : watcher_(watcher),
      waitLimit_(waitLimit),
      resolver_(std::move(resolver)),
      lookupRecords_(std::make_unique<LookupRecords>()) {
    if (!resolver_.lookUpHost) {
        resolver_.lookUpHost = SystemHostLookup;
    }
    if (!resolver_.lookUpService) {
        resolver_.lookUpService = SystemServiceLookup;
    }
}

SocketsLayer::~SocketsLayer() {
    for (const auto& [s, registration] : registrations_) {
        watcher_->Forget(s);
    }
}

int SocketsLayer::WSAStartup(uint16_t versionRequested, WSADATA* data) {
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
    ++startupCount_;
    return 0;
}

int SocketsLayer::WSACleanup() {
    if (startupCount_ == 0) {
        return Fail(WSANOTINITIALISED);
    }
    --startupCount_;
    return 0;
}

bool SocketsLayer::RequireStartup() {
    if (startupCount_ > 0) {
        return true;
    }
    Fail(WSANOTINITIALISED);
    return false;
}

}  // namespace wsock
