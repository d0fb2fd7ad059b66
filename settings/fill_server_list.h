#pragma once

// FillServerList: shows the configured server addresses in a list box or a combo box.

#include "protocol/window_messages.h"

namespace lexidor {

// A list control reached by the messages that fill it: LB_ADDSTRING and LB_RESETCONTENT for a
// list box, CB_ADDSTRING and CB_RESETCONTENT for a combo box (protocol/window_messages.h).
// The desktop program implements it over its list widgets; tests record the messages.
class ListControl {
  public:
    virtual ~ListControl() = default;
    // text is the empty text for the reset messages.
    virtual void SendListMessage(unsigned message, const char* text) = 0;
};

// Empties the control (LB_RESETCONTENT for LB_ADDSTRING, else CB_RESETCONTENT) and adds every
// non-empty server address in index order with addMessage. Returns 0 when nServers is 0 or
// missing, 1 otherwise (also when nothing was added). The entries are those ReadServerEntries
// reads: the system-wide file's while the user's file holds no server list.
int FillServerList(ListControl& control, unsigned addMessage, const char* iniPath,
                   const char* systemIniPath = "");

}  // namespace lexidor
