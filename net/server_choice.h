#pragma once

// Which server an attempt goes to: the settings entries as address and port, and the order in
// which OpenServer tries them (the selected line of the server list first, then one pass over
// every entry in index order). Each value is read from the settings file when it is needed,
// never kept. It neither connects nor writes anything.

#include <cstdint>
#include <optional>
#include <string>

namespace lexidor {

struct ServerEntry {
    int index;  // the entry number in the settings file
    std::string address;
    uint16_t port;  // 0: the port of the "webster" service
};

// The entry that the selected server-list line stands for: line k shows the k-th entry with an
// address, in index order. nullopt when no line is selected (selection -1) or there are not
// that many entries with an address.
std::optional<ServerEntry> EntryForSelection(const char* iniPath, int selection);

// The number of entries of the pass over every entry.
int EntryCount(const char* iniPath);
// Entry index of the pass, or nullopt when it has no address and is passed over.
std::optional<ServerEntry> EntryAt(const char* iniPath, int index);

}  // namespace lexidor
