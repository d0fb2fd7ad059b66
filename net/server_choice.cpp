// The server entries read through the settings file's own rules (settings/settings_file.h).

#include "net/server_choice.h"

#include "settings/settings_file.h"

namespace lexidor {

std::optional<ServerEntry> EntryForSelection(const char* iniPath, int selection) {
    if (selection < 0) {
        return std::nullopt;
    }
    // The selected line's position is taken as the entry number, even where an empty entry
    // before it makes the two differ.
    return EntryAt(iniPath, selection);
}

int EntryCount(const char* iniPath) {
    return ReadServerCount(iniPath);
}

std::optional<ServerEntry> EntryAt(const char* iniPath, int index) {
    std::string address = ReadServerAddress(iniPath, index);
    if (address.empty()) {
        return std::nullopt;
    }
    return ServerEntry{index, std::move(address), ReadServerPort(iniPath, index)};
}

}  // namespace lexidor
