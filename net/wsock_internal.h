#pragma once

// What the sockets layer's own sources share: the records that gethostbyname and
// getservbyname hand out, kept in the layer until its next lookup of the same kind. Not for
// use outside net/wsock_*.cpp.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/wsock.h"
// System headers after the layer's own: they define some of its names as macros.
#include <netdb.h>

namespace wsock {

struct HostRecord {
    hostent entry{};
    std::string name;
    char* noAliases[1] = {nullptr};
    std::vector<std::array<char, 4>> addresses;
    std::vector<char*> addressList;
};

struct ServiceRecord {
    servent entry{};
    std::string name;
    std::string protocol;
    char* noAliases[1] = {nullptr};
};

struct LookupRecords {
    HostRecord host;
    ServiceRecord service;
};

// The system's lookups, for a Resolver that names none.
HostLookup SystemHostLookup(const std::string& name);
std::optional<uint16_t> SystemServiceLookup(const std::string& name, const std::string& protocol);

}  // namespace wsock
