/*
 * Holds the served databases as an immutable set behind a shared_ptr and builds a new set for each
 * change of configuration. Current hands out the pointer under the mutex, and its holder then
 * searches without a lock, even while Replace puts another set in place. Databases that did not
 * change are carried into the new set together with their kept replies; the others are retired.
 */
#include "server/upstream/upstream_databases.h"

#include <algorithm>
#include <cctype>

namespace websterd {
namespace {

// The casts matter: std::tolower is undefined for a negative char, which a byte above 127 can be.
bool SameName(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

// The result points into this Set, so it is valid only while the caller holds the Set.
const UpstreamDatabases::Named* UpstreamDatabases::Set::Find(std::string_view name) const {
    const auto found = std::ranges::find_if(
        databases_, [name](const Named& named) { return SameName(named.name, name); });
    return found == databases_.end() ? nullptr : &*found;
}

const UpstreamIndex* UpstreamDatabases::Set::FindIndex(std::string_view name) const {
    const auto found = std::ranges::find_if(
        indexes_, [name](const UpstreamIndex& index) { return SameName(index.name, name); });
    return found == indexes_.end() ? nullptr : &*found;
}

UpstreamDatabases::UpstreamDatabases(UpstreamSettings settings, const UpstreamList& databases,
                                     const UpstreamKeeping& keeping, UpstreamIndexes indexes)
    : client_(std::make_unique<UpstreamClient>(std::move(settings))),
      keeping_(keeping),
      current_(std::make_shared<const Set>()) {
    Replace(databases, std::move(indexes));
}

std::shared_ptr<const UpstreamDatabases::Set> UpstreamDatabases::Current() const {
    const std::lock_guard lock(mutex_);
    return current_;
}

std::vector<std::string> UpstreamDatabases::Replace(const UpstreamList& databases,
                                                    UpstreamIndexes indexes) {
    const std::shared_ptr<const Set> old = Current();
    auto fresh = std::make_shared<Set>();
    fresh->indexes_ = std::move(indexes);
    std::vector<std::string> made;
    for (const auto& [name, address] : databases) {
        const Named* before = old->Find(name);
        // Find ignores case but this test does not: renaming "Web" to "web" at the same address
        // makes a new database, and the loop below retires the old one.
        if (before != nullptr && before->name == name && before->database->Address() == address) {
            fresh->databases_.push_back(*before);
            continue;
        }
        fresh->databases_.push_back(
            {name, std::make_shared<UpstreamDatabase>(address, *client_, keeping_)});
        made.push_back(name);
    }
    for (const Named& named : old->All()) {
        const Named* now = fresh->Find(named.name);
        if (now == nullptr || now->database != named.database) {
            // Sessions not yet rebound may hold it a while; its replies need not wait with it.
            named.database->Retire();
        }
    }
    // Held for the swap alone, so readers get either the whole old set or the whole new one.
    const std::lock_guard lock(mutex_);
    current_ = std::move(fresh);
    return made;
}

}  // namespace websterd
