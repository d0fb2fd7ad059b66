// The server entries of one search, over one reading of the settings file.

#include "net/server_choice.h"

namespace lexidor {

std::optional<ServerEntry> ServerChoice::ForSelection(int selection) const {
    if (selection < 0) {
        return std::nullopt;
    }
    // The list has a line for each entry with an address and none for the others, so line k
    // stands for the k-th entry with an address; where no entry is empty, that is entry k.
    int line = 0;
    for (int index = 0; index < Count(); ++index) {
        std::optional<ServerEntry> entry = At(index);
        if (entry && line++ == selection) {
            return entry;
        }
    }
    return std::nullopt;
}

std::optional<ServerEntry> ServerChoice::At(int index) const {
    if (index < 0 || index >= Count() || entries_.addresses[index].empty()) {
        return std::nullopt;
    }
    return ServerEntry{index, entries_.addresses[index], entries_.ports[index]};
}

}  // namespace lexidor
