#pragma once

// Which server an attempt goes to: the settings entries as address and port, and the order in
// which OpenServer tries them (the selected line of the server list first, then one pass over
// every entry in index order). The entries of one search come from one reading of the settings
// file, so that a pass over many entries reads the file once and a change made meanwhile counts
// from the next search. It neither connects nor writes anything.

#include <cstdint>
#include <optional>
#include <string>

#include "settings/settings_file.h"

namespace lexidor {

struct ServerEntry {
    int index;  // the entry number in the settings file
    std::string address;
    uint16_t port;  // 0: the port of the "webster" service
};

// The entries of one search, as the settings file holds them now.
class ServerChoice {
  public:
    ServerChoice(const char* iniPath, const char* systemIniPath)
        : entries_(ReadServerEntries(iniPath, systemIniPath)) {}

    // The entry that the selected server-list line stands for: line k shows the k-th entry
    // with an address, in index order. nullopt when no line is selected (selection -1) or there
    // are not that many entries with an address.
    std::optional<ServerEntry> ForSelection(int selection) const;

    // The number of entries of the pass over every entry.
    int Count() const { return entries_.count; }
    // Entry index of the pass, or nullopt when it has no address and is passed over.
    std::optional<ServerEntry> At(int index) const;

  private:
    ServerEntries entries_;
};

}  // namespace lexidor
