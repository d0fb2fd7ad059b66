#include "settings/fill_server_list.h"

#include <string>

#include "settings/profile_store.h"
#include "settings/profile_values.h"
#include "settings/settings_file.h"

namespace lexidor {

int FillServerList(ListControl& control, unsigned addMessage, const char* iniPath) {
    control.SendListMessage(addMessage == LB_ADDSTRING ? LB_RESETCONTENT : CB_RESETCONTENT, "");
    // One reading serves the whole fill, so the list matches one state of the file.
    const profile::IniDocument document = profile::LoadProfile(iniPath);
    const int nServers = profile::ReadProfileInt(document, "Lexidor", "nServers", 0);
    if (nServers == 0) {
        return 0;
    }
    for (int n = 0; n < nServers; ++n) {
        const std::string address =
            profile::ReadProfileText(document, "Lexidor", "server" + std::to_string(n), kValueSize);
        if (!address.empty()) {
            control.SendListMessage(addMessage, address.c_str());
        }
    }
    return 1;
}

}  // namespace lexidor
