// Address conversion, byte order, and the host and service lookups over the layer's resolver
// (getaddrinfo and the system's service list, unless another is given). A host lookup runs on
// a thread of its own, which reports its end through an event descriptor that the watcher
// waits on. The lookup records live in the layer, so that a record stays valid until its next
// lookup of the same kind.

#include "net/wsock.h"
// System headers after the layer's own: they define some of its names as macros.
#include <netdb.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "base/file_descriptor.h"
#include "net/wsock_internal.h"

namespace wsock {
namespace {

constexpr size_t kMaxServiceStorage = 1 << 20;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// What a lookup's thread and the caller that waits for it share: the one thing the thread
// touches, kept alive by whichever of the two ends last.
struct PendingLookup {
    std::mutex mutex;
    std::optional<HostLookup> result;
    base::FileDescriptor done;  // an event descriptor, readable once result is set
};

}  // namespace

HostLookup SystemHostLookup(const std::string& name) {
    ::addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    ::addrinfo* found = nullptr;
    const int result = ::getaddrinfo(name.c_str(), nullptr, &hints, &found);
    if (result != 0) {
        return HostLookup{WsaErrorFromResolver(result, errno), {}, {}};
    }
    HostLookup lookup;
    lookup.canonicalName = found->ai_canonname != nullptr ? found->ai_canonname : name;
    for (const ::addrinfo* each = found; each != nullptr; each = each->ai_next) {
        if (each->ai_family != AF_INET || each->ai_addrlen < sizeof(::sockaddr_in)) {
            continue;
        }
        std::array<char, 4> address;
        const auto* inet = reinterpret_cast<const ::sockaddr_in*>(each->ai_addr);
        std::memcpy(address.data(), &inet->sin_addr.s_addr, address.size());
        if (std::ranges::find(lookup.addresses, address) == lookup.addresses.end()) {
            lookup.addresses.push_back(address);
        }
    }
    ::freeaddrinfo(found);
    if (lookup.addresses.empty()) {
        lookup.socketError = WSANO_DATA;
    }
    return lookup;
}

std::optional<uint16_t> SystemServiceLookup(const std::string& name, const std::string& protocol) {
    std::vector<char> storage(1024);
    ::servent entry{};
    ::servent* found = nullptr;
    int result;
    while ((result = ::getservbyname_r(name.c_str(), protocol.c_str(), &entry, storage.data(),
                                       storage.size(), &found)) == ERANGE &&
           storage.size() < kMaxServiceStorage) {
        storage.resize(storage.size() * 2);
    }
    if (result != 0 || found == nullptr) {
        return std::nullopt;
    }
    // The system keeps the port in network byte order in an int; its low 16 bits are the port.
    return static_cast<uint16_t>(found->s_port);
}

uint16_t(htons)(uint16_t hostValue) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(hostValue >> 8),
                              static_cast<uint8_t>(hostValue & 0xFF)};
    uint16_t netValue;
    std::memcpy(&netValue, bytes, sizeof netValue);
    return netValue;
}

uint32_t inet_addr(const char* text) {
    constexpr uint32_t kNone = 0xFFFFFFFF;
    if (text == nullptr) {
        return kNone;
    }
    uint8_t bytes[4];
    const char* p = text;
    for (int part = 0; part < 4; ++part) {
        if (part > 0 && *p++ != '.') {
            return kNone;
        }
        if (!IsDigit(*p) || (p[0] == '0' && IsDigit(p[1]))) {
            return kNone;  // a missing number, or a leading zero that reads as octal elsewhere
        }
        unsigned value = 0;
        int digits = 0;
        for (; IsDigit(*p); ++p) {
            if (++digits > 3) {
                return kNone;
            }
            value = value * 10 + static_cast<unsigned>(*p - '0');
        }
        if (value > 255) {
            return kNone;
        }
        bytes[part] = static_cast<uint8_t>(value);
    }
    if (*p != '\0') {
        return kNone;
    }
    uint32_t address;
    std::memcpy(&address, bytes, sizeof address);
    return address;
}

std::optional<HostLookup> SocketsLayer::LookUpHostOffThread(const char* name) {
    if (!AnswerBeforeBlocking()) {
        return std::nullopt;
    }
    auto pending = std::make_shared<PendingLookup>();
    pending->done.Reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!pending->done.Valid()) {
        Fail(WSATRY_AGAIN);  // no room for the lookup now; it may go later
        return std::nullopt;
    }
    try {
        std::thread([pending, lookUp = resolver_.lookUpHost, name = std::string(name)] {
            HostLookup found = lookUp(name);
            {
                const std::lock_guard lock(pending->mutex);
                pending->result = std::move(found);
            }
            const uint64_t one = 1;
            [[maybe_unused]] const ssize_t written = ::write(pending->done.Get(), &one, sizeof one);
        }).detach();
    } catch (const std::system_error&) {
        Fail(WSATRY_AGAIN);
        return std::nullopt;
    }
    // A lookup that has not ended within the limit counts as the resolver's "try again".
    if (!WaitUntilReady(pending->done.Get(), Readiness::kReadable,
                        std::chrono::steady_clock::now() + waitLimit_, WSATRY_AGAIN)) {
        return std::nullopt;
    }
    const std::lock_guard lock(pending->mutex);
    if (!pending->result) {
        Fail(WSATRY_AGAIN);  // a wait that ended for no reason; never seen, but never trusted
        return std::nullopt;
    }
    return std::move(pending->result);
}

hostent* SocketsLayer::gethostbyname(const char* name) {
    if (!RequireStartup()) {
        return nullptr;
    }
    if (name == nullptr) {
        Fail(WSAEFAULT);
        return nullptr;
    }
    std::optional<HostLookup> found = LookUpHostOffThread(name);
    if (!found) {
        return nullptr;
    }
    if (found->socketError != 0) {
        Fail(found->socketError);
        return nullptr;
    }
    if (found->addresses.empty()) {
        Fail(WSANO_DATA);
        return nullptr;
    }

    HostRecord& record = lookupRecords_->host;
    record.name = std::move(found->canonicalName);
    record.addresses = std::move(found->addresses);
    record.addressList.clear();
    for (auto& address : record.addresses) {
        record.addressList.push_back(address.data());
    }
    record.addressList.push_back(nullptr);
    record.entry.h_name = record.name.data();
    record.entry.h_aliases = record.noAliases;
    record.entry.h_addrtype = static_cast<int16_t>(AF_INET);
    record.entry.h_length = 4;
    record.entry.h_addr_list = record.addressList.data();
    return &record.entry;
}

servent* SocketsLayer::getservbyname(const char* name, const char* protocol) {
    if (!RequireStartup()) {
        return nullptr;
    }
    if (name == nullptr || protocol == nullptr) {
        Fail(WSAEFAULT);
        return nullptr;
    }
    const std::optional<uint16_t> port = resolver_.lookUpService(name, protocol);
    if (!port) {
        Fail(WSANO_DATA);
        return nullptr;
    }
    ServiceRecord& record = lookupRecords_->service;
    record.name = name;
    record.protocol = protocol;
    record.entry.s_name = record.name.data();
    record.entry.s_aliases = record.noAliases;
    record.entry.s_port = static_cast<int16_t>(*port);
    record.entry.s_proto = record.protocol.data();
    return &record.entry;
}

}  // namespace wsock
