// Address conversion, byte order, and the host and service lookups over getaddrinfo and the
// system's service list. The lookup records live in the layer, so that a record stays valid
// until its next lookup of the same kind.

#include "net/wsock.h"
// System headers after the layer's own: they define some of its names as macros.
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "net/wsock_internal.h"

namespace wsock {
namespace {

constexpr size_t kMaxServiceStorage = 1 << 20;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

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

hostent* SocketsLayer::gethostbyname(const char* name) {
    if (!RequireStartup()) {
        return nullptr;
    }
    if (name == nullptr) {
        Fail(WSAEFAULT);
        return nullptr;
    }
    ::addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    ::addrinfo* found = nullptr;
    const int result = ::getaddrinfo(name, nullptr, &hints, &found);
    if (result != 0) {
        Fail(WsaErrorFromResolver(result, errno));
        return nullptr;
    }

    HostRecord& record = lookupRecords_->host;
    record.name = found->ai_canonname != nullptr ? found->ai_canonname : name;
    record.addresses.clear();
    for (const ::addrinfo* each = found; each != nullptr; each = each->ai_next) {
        if (each->ai_family != AF_INET || each->ai_addrlen < sizeof(::sockaddr_in)) {
            continue;
        }
        std::array<char, 4> address;
        const auto* inet = reinterpret_cast<const ::sockaddr_in*>(each->ai_addr);
        std::memcpy(address.data(), &inet->sin_addr.s_addr, address.size());
        if (std::ranges::find(record.addresses, address) == record.addresses.end()) {
            record.addresses.push_back(address);
        }
    }
    ::freeaddrinfo(found);
    if (record.addresses.empty()) {
        Fail(WSANO_DATA);
        return nullptr;
    }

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
    if (name == nullptr) {
        Fail(WSAEFAULT);
        return nullptr;
    }
    ServiceRecord& record = lookupRecords_->service;
    ::servent* found = nullptr;
    int result;
    while ((result = ::getservbyname_r(name, protocol, &record.system, record.storage.data(),
                                       record.storage.size(), &found)) == ERANGE &&
           record.storage.size() < kMaxServiceStorage) {
        record.storage.resize(record.storage.size() * 2);
    }
    if (result != 0 || found == nullptr) {
        Fail(WSANO_DATA);
        return nullptr;
    }
    record.entry.s_name = found->s_name;
    record.entry.s_aliases = found->s_aliases;
    // The system keeps the port in network byte order in an int; its low 16 bits are the port.
    record.entry.s_port = static_cast<int16_t>(found->s_port);
    record.entry.s_proto = found->s_proto;
    return &record.entry;
}

}  // namespace wsock
