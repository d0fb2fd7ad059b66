/*
 * An address is cut at the first slash after the scheme into a list of hosts and a database name.
 * The name is checked first, then ParseHost reads the hosts one by one between commas, and the
 * first error ends the parse with its reason. Blanks are not trimmed, so "a, b" is refused. A
 * successful result holds at least one host.
 */
#include "server/upstream/upstream_address.h"

#include <charconv>

namespace websterd {
namespace {

constexpr std::string_view kScheme = "dict://";

bool NameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_';
}

bool Ipv6Character(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' ||
           c == '.';
}

// A database name as DICT commands carry it: one word, no quotes or controls.
bool DatabaseCharacter(char c) {
    // A blank would split the name into two words of a command and a line end would cut the
    // command short. Bytes above 126 fail whether char is signed or not.
    return c > ' ' && c < 127 && c != '"' && c != '\'' && c != '\\' && c != '/';
}

// Splits one host into its name and rest, which is either empty or begins with the colon of a
// port. "[::1]:2628" gives the name "::1" and the rest ":2628".
std::optional<UpstreamHost> ParseHost(std::string_view text, std::string& error) {
    UpstreamHost host;
    std::string_view rest;
    if (text.starts_with('[')) {
        const size_t close = text.find(']');
        if (close == std::string_view::npos) {
            error = "an IPv6 address without its closing bracket";
            return std::nullopt;
        }
        host.name = text.substr(1, close - 1);
        for (const char c : host.name) {
            if (!Ipv6Character(c)) {
                error = "an IPv6 address with a character that none has";
                return std::nullopt;
            }
        }
        rest = text.substr(close + 1);
        if (!rest.empty() && !rest.starts_with(':')) {
            error = "something after an IPv6 address that is not a port";
            return std::nullopt;
        }
    } else {
        // Without brackets the first colon starts the port, so a bare "::1" is refused as an empty
        // host.
        const size_t colon = text.find(':');
        host.name = text.substr(0, colon);
        for (const char c : host.name) {
            if (!NameCharacter(c)) {
                error = "a host name with a character that none has";
                return std::nullopt;
            }
        }
        rest = colon == std::string_view::npos ? std::string_view() : text.substr(colon);
    }
    if (host.name.empty()) {
        error = "a host left empty";
        return std::nullopt;
    }
    if (!rest.empty()) {
        const std::string_view port = rest.substr(1);
        unsigned value = 0;
        const auto [end, failure] = std::from_chars(port.data(), port.data() + port.size(), value);
        // The end must be reached, or "80x" would pass as 80. A value such as 70000 fits in
        // unsigned and is caught by the range test.
        if (port.empty() || failure != std::errc() || end != port.data() + port.size() ||
            value == 0 || value > 65535) {
            error = "a port that is not a number from 1 to 65535";
            return std::nullopt;
        }
        host.port = static_cast<uint16_t>(value);
    }
    return host;
}

}  // namespace

bool IsUpstreamAddress(std::string_view text) {
    return text.starts_with(kScheme);
}

std::optional<UpstreamAddress> ParseUpstreamAddress(std::string_view text, std::string& error) {
    if (!IsUpstreamAddress(text)) {
        error = "not a dict:// address";
        return std::nullopt;
    }
    text.remove_prefix(kScheme.size());
    const size_t slash = text.find('/');
    if (slash == std::string_view::npos) {
        error = "no /DATABASE after the hosts";
        return std::nullopt;
    }
    UpstreamAddress address;
    address.database = text.substr(slash + 1);
    if (address.database.empty()) {
        error = "no database named after the /";
        return std::nullopt;
    }
    for (const char c : address.database) {
        if (!DatabaseCharacter(c)) {
            error = "a database name with a blank, quote, slash or control character";
            return std::nullopt;
        }
    }
    std::string_view hosts = text.substr(0, slash);
    // "a:2629,b" gives a on 2629, then b on the default port. The piece after a last comma is
    // parsed too, so "a," fails as a host left empty.
    while (true) {
        const size_t comma = hosts.find(',');
        auto host = ParseHost(hosts.substr(0, comma), error);
        if (!host) {
            return std::nullopt;
        }
        address.hosts.push_back(std::move(*host));
        if (comma == std::string_view::npos) {
            break;
        }
        hosts.remove_prefix(comma + 1);
    }
    return address;
}

std::string HostText(const UpstreamHost& host) {
    // A colon can only have come from a bracketed address, so it tells when brackets must be put
    // back.
    const bool ipv6 = host.name.find(':') != std::string::npos;
    return (ipv6 ? "[" + host.name + "]" : host.name) + ":" + std::to_string(host.port);
}

}  // namespace websterd
