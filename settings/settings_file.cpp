#include "settings/settings_file.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "settings/profile_store.h"
#include "settings/profile_values.h"

namespace lexidor {
namespace {

using profile::IniDocument;

constexpr const char* kSection = "Lexidor";
constexpr const char* kWordsSection = "LexidorWords";

std::string IndexedKey(const char* stem, int index) {
    return stem + std::to_string(index);
}
std::string ServerKey(int index) {
    return IndexedKey("server", index);
}
std::string PortKey(int index) {
    return IndexedKey("port", index);
}

// Runs the writes of one change; false as soon as one of them cannot be stored, which abandons
// the whole change.
bool SetAll(IniDocument& document, const char* section,
            std::initializer_list<std::pair<std::string, std::string>> values) {
    return std::all_of(values.begin(), values.end(), [&](const auto& keyAndValue) {
        return document.Set(section, keyAndValue.first, keyAndValue.second) !=
               IniDocument::SetResult::kRejected;
    });
}

}  // namespace

std::string MakeIniPath(const char* executablePath) {
    if (executablePath == nullptr || *executablePath == '\0') {
        return {};
    }
    std::string path(executablePath);
    // Only a dot in the file name starts an ending: a dot in a folder name (say lexidor-0.8/)
    // must not cut the path short, nor the dot of a hidden file's name.
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.rfind('.');
    if (dot != std::string::npos && dot > nameStart) {
        path.resize(dot);
    }
    path += ".ini";
    // A cut-off path would name some other file; with none, reads give the defaults and writes
    // fail, which touches nothing that is not ours.
    if (path.size() >= static_cast<size_t>(kIniPathSize)) {
        return {};
    }
    return path;
}

std::string ExecutablePath() {
    std::string path(256, '\0');
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0) {
            return {};
        }
        if (static_cast<size_t>(length) < path.size()) {
            path.resize(static_cast<size_t>(length));
            return path;
        }
        path.resize(path.size() * 2);
    }
}

int ReadServerCount(const char* iniPath) {
    return profile::ReadProfileInt(profile::LoadProfile(iniPath), kSection, "nServers", 0);
}

namespace {

bool HoldsServerList(const IniDocument& document) {
    return document.Find(kSection, "nServers").has_value();
}

bool HasSystemFile(const char* systemIniPath) {
    return systemIniPath != nullptr && *systemIniPath != '\0';
}

}  // namespace

ServerEntries ReadServerEntries(const char* iniPath, const char* systemIniPath) {
    IniDocument document = profile::LoadProfile(iniPath);
    if (!HoldsServerList(document) && HasSystemFile(systemIniPath)) {
        document = profile::LoadProfile(systemIniPath);
    }
    const profile::ProfileSection section(document, kSection);
    ServerEntries servers{section.ReadInt("nServers", 0), {}, {}};
    for (int n = 0; n < servers.count; ++n) {
        servers.addresses.push_back(section.ReadText(ServerKey(n), kValueSize));
        servers.ports.push_back(static_cast<uint16_t>(section.ReadInt(PortKey(n), 0)));
    }
    return servers;
}

std::string ReadServerAddress(const char* iniPath, int index) {
    return profile::ReadProfileText(profile::LoadProfile(iniPath), kSection, ServerKey(index),
                                    kValueSize);
}

uint16_t ReadServerPort(const char* iniPath, int index) {
    return static_cast<uint16_t>(
        profile::ReadProfileInt(profile::LoadProfile(iniPath), kSection, PortKey(index), 0));
}

bool CanStoreServerEntry(const char* address, const char* port) {
    return address != nullptr && port != nullptr &&
           IniDocument::CanStore(kSection, ServerKey(0), address) &&
           IniDocument::CanStore(kSection, PortKey(0), port);
}

bool AddServerEntry(const char* iniPath, const char* address, const char* port) {
    if (address == nullptr || port == nullptr) {
        return false;
    }
    return profile::UpdateProfile(iniPath, [&](IniDocument& document) {
        // A negative count holds no entries, so the new one is the first; a count at the top of
        // its range has no room left.
        const int n = std::max(profile::ReadProfileInt(document, kSection, "nServers", 0), 0);
        if (n >= INT16_MAX) {
            return false;
        }
        return SetAll(
            document, kSection,
            {{ServerKey(n), address}, {PortKey(n), port}, {"nServers", std::to_string(n + 1)}});
    });
}

bool AdoptSystemServers(const char* iniPath, const char* systemIniPath) {
    if (!HasSystemFile(systemIniPath)) {
        return true;
    }
    return profile::UpdateProfile(iniPath, [&](IniDocument& document) {
        // Another instance may have made the list the user's meanwhile: the check is under the
        // lock.
        if (HoldsServerList(document)) {
            return true;
        }
        const IniDocument system = profile::LoadProfile(systemIniPath);
        const int count = std::max(profile::ReadProfileInt(system, kSection, "nServers", 0), 0);
        for (int n = 0; n < count; ++n) {
            if (!SetAll(document, kSection,
                        {{ServerKey(n), system.Find(kSection, ServerKey(n)).value_or("")},
                         {PortKey(n), system.Find(kSection, PortKey(n)).value_or("")}})) {
                return false;
            }
        }
        return SetAll(document, kSection, {{"nServers", std::to_string(count)}});
    });
}

bool DeleteServerEntries(const char* iniPath, const char* address) {
    if (address == nullptr || *address == '\0') {
        return true;
    }
    return profile::UpdateProfile(iniPath, [&](IniDocument& document) {
        struct Entry {
            std::string address;
            std::string port;
        };
        const int count = profile::ReadProfileInt(document, kSection, "nServers", 0);
        std::vector<Entry> kept;
        bool dropped = false;
        for (int r = 0; r < count; ++r) {
            std::string stored = document.Find(kSection, ServerKey(r)).value_or("");
            // The lists show an address as it reads, so that is what the selection is matched to.
            if (profile::ProfileTextForBuffer(stored, kValueSize) == address) {
                dropped = true;
                continue;
            }
            kept.push_back({std::move(stored), document.Find(kSection, PortKey(r)).value_or("")});
        }
        if (!dropped) {
            return true;  // another instance took it out already: nothing to close up
        }
        for (size_t w = 0; w < kept.size(); ++w) {
            const int index = static_cast<int>(w);
            if (!SetAll(document, kSection,
                        {{ServerKey(index), kept[w].address}, {PortKey(index), kept[w].port}})) {
                return false;
            }
        }
        return SetAll(document, kSection, {{"nServers", std::to_string(kept.size())}});
    });
}

std::optional<WindowPosition> ReadWindowPosition(const char* iniPath) {
    const IniDocument document = profile::LoadProfile(iniPath);
    const int x = profile::ReadProfileInt(document, kSection, "xpos", -1);
    const int y = profile::ReadProfileInt(document, kSection, "ypos", -1);
    if (x == -1 || y == -1) {
        return std::nullopt;
    }
    return WindowPosition{x, y};
}

bool WriteWindowPosition(const char* iniPath, WindowPosition position) {
    return profile::UpdateProfile(iniPath, [&](IniDocument& document) {
        return SetAll(document, kSection,
                      {{"xpos", std::to_string(position.x)}, {"ypos", std::to_string(position.y)}});
    });
}

bool ReadNoIndex(const char* iniPath) {
    return profile::ReadProfileInt(profile::LoadProfile(iniPath), kSection, "noINDEX", 0) != 0;
}

bool WriteNoIndex(const char* iniPath, bool checked) {
    return profile::UpdateProfile(iniPath, [&](IniDocument& document) {
        return SetAll(document, kSection, {{"noINDEX", checked ? "1" : "0"}});
    });
}

std::vector<std::string> ReadWordHistory(const char* iniPath) {
    const IniDocument document = profile::LoadProfile(iniPath);
    const int nWords = profile::ReadProfileInt(document, kWordsSection, "nWords", 0);
    std::vector<std::string> words;
    for (int n = 0; n < nWords; ++n) {
        std::string word =
            profile::ReadProfileText(document, kWordsSection, IndexedKey("w", n), kValueSize);
        if (!word.empty()) {
            words.push_back(std::move(word));
        }
    }
    return words;
}

bool WriteWordHistory(const char* iniPath, const std::vector<std::string>& words) {
    // A word that cannot stand on one line of the file is left out, so that it cannot cost the
    // rest of the history.
    std::vector<const std::string*> saved;
    for (const std::string& word : words) {
        if (saved.size() == static_cast<size_t>(kMaxSavedWords)) {
            break;
        }
        if (IniDocument::CanStore(kWordsSection, "w0", word)) {
            saved.push_back(&word);
        }
    }
    return profile::UpdateProfile(iniPath, [&](IniDocument& document) {
        if (!SetAll(document, kWordsSection, {{"nWords", std::to_string(saved.size())}})) {
            return false;
        }
        for (size_t n = 0; n < saved.size(); ++n) {
            if (!SetAll(document, kWordsSection,
                        {{IndexedKey("w", static_cast<int>(n)), *saved[n]}})) {
                return false;
            }
        }
        return true;
    });
}

}  // namespace lexidor
