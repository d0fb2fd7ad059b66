#include "settings/fill_server_list.h"

#include <string>

#include "settings/settings_file.h"

namespace lexidor {

int FillServerList(ListControl& control, unsigned addMessage, const char* iniPath,
                   const char* systemIniPath) {
    control.SendListMessage(addMessage == LB_ADDSTRING ? LB_RESETCONTENT : CB_RESETCONTENT, "");
    const ServerEntries servers = ReadServerEntries(iniPath, systemIniPath);
    for (const std::string& address : servers.addresses) {
        if (!address.empty()) {
            control.SendListMessage(addMessage, address.c_str());
        }
    }
    return servers.count == 0 ? 0 : 1;
}

}  // namespace lexidor
