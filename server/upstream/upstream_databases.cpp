#include "server/upstream/upstream_databases.h"

#include <algorithm>
#include <cctype>

namespace websterd {

UpstreamDatabases::UpstreamDatabases(
    UpstreamSettings settings,
    const std::vector<std::pair<std::string, UpstreamAddress>>& databases,
    const UpstreamKeeping& keeping)
    : client_(std::make_unique<UpstreamClient>(std::move(settings))) {
    for (const auto& [name, address] : databases) {
        databases_.push_back(
            {name, std::make_shared<UpstreamDatabase>(address, *client_, keeping)});
    }
}

const UpstreamDatabases::Named* UpstreamDatabases::Find(std::string_view name) const {
    const auto same = [name](const Named& named) {
        return std::ranges::equal(named.name, name, [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) ==
                   std::tolower(static_cast<unsigned char>(b));
        });
    };
    const auto found = std::ranges::find_if(databases_, same);
    return found == databases_.end() ? nullptr : &*found;
}

}  // namespace websterd
