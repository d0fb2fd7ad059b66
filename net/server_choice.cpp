// The server entries read through the settings file's own rules (settings/settings_file.h).

#include "net/server_choice.h"

#include "settings/settings_file.h"

namespace lexidor {

std::optional<ServerEntry> EntryForSelection(const char* iniPath, int selection) {
    if (selection < 0) {
        return std::nullopt;
    }
    // The list has a line for each entry with an address and none for the others, so line k
    // stands for the k-th entry with an address; where no entry is empty, that is entry k.
    const int count = EntryCount(iniPath);
    int line = 0;
    for (int index = 0; index < count; ++index) {
        std::optional<ServerEntry> entry = EntryAt(iniPath, index);
        if (entry && line++ == selection) {
            return entry;
        }
    }
    return std::nullopt;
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
