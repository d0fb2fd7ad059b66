/*
 * Builds settings texts for tests, with servers numbered from 0 and their count in nServers.
 */
#include "tests/support/settings_file_fixture.h"

namespace lexidor::test_support {

void SettingsFile::WriteServers(const std::vector<Entry>& entries) const {
    // An empty list still writes the section, with nServers=0; addresses and ports go in
    // unchecked.
    std::string text = "[Lexidor]\nnServers=" + std::to_string(entries.size()) + "\n";
    for (size_t n = 0; n < entries.size(); ++n) {
        text += "server" + std::to_string(n) + "=" + entries[n].address + "\n";
        text += "port" + std::to_string(n) + "=" + entries[n].port + "\n";
    }
    Write(text);
}

std::string OneServer(uint16_t port) {
    return "[Lexidor]\nnServers=1\nserver0=127.0.0.1\nport0=" + std::to_string(port) + "\n";
}

}  // namespace lexidor::test_support
