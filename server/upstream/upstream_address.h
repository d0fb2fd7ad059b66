// Where an upstream database is: the address an admin writes for it,
// "dict://HOST[:PORT][,HOST[:PORT]...]/DATABASE", read into its hosts, tried in the order
// written, and the name of the database on them. A host is a name, an IPv4 address or an IPv6
// address in brackets; the port is DICT's 2628 unless given. It does not look names up.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace websterd {

inline constexpr uint16_t kDictPort = 2628;

struct UpstreamHost {
    std::string name;  // without brackets
    uint16_t port = kDictPort;
    bool operator==(const UpstreamHost&) const = default;
};

struct UpstreamAddress {
    std::vector<UpstreamHost> hosts;
    std::string database;
    bool operator==(const UpstreamAddress&) const = default;
};

// Whether text is written as an upstream's address (begins with "dict://"), right or wrong.
bool IsUpstreamAddress(std::string_view text);

// The address written in text; nullopt, with why in error, when it is not one.
std::optional<UpstreamAddress> ParseUpstreamAddress(std::string_view text, std::string& error);

// "HOST:PORT" ("[::1]:2628" for an IPv6 address), as logs and failures name a host.
std::string HostText(const UpstreamHost& host);

}  // namespace websterd
