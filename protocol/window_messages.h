#pragma once

// Every window message the program sends or receives, with its number: the main window's own,
// the dialogs' command message with its notification codes and the packing of its parameters,
// the list-control messages that fill a list, and the socket notification. The core sends
// some of them (FillServerList the list messages, the connection manager asks for the socket
// notification), so they live here, beside the Host interface, and carry no Qt. Control ids
// are in resources/resource_ids.h.

#include <cstdint>

namespace lexidor {

constexpr unsigned WM_CREATE = 0x0001;
constexpr unsigned WM_DESTROY = 0x0002;
constexpr unsigned WM_CLOSE = 0x0010;
constexpr unsigned WM_SYSCOLORCHANGE = 0x0015;
constexpr unsigned WM_INITDIALOG = 0x0110;
constexpr unsigned WM_COMMAND = 0x0111;
constexpr unsigned WM_USER = 0x0400;
// lParam: the address of one NUL-terminated piece of transcript.
constexpr unsigned WM_APPENDTEXT = WM_USER + 10;
// Posted by the sockets layer: wParam the socket, lParam the event in its low word and the
// error code in its high word.
constexpr unsigned WM_SOCKETEVENT = WM_USER + 100;  // 1124

// The list-control messages that fill and empty a list box and a combo box's list.
constexpr unsigned LB_ADDSTRING = 1025;
constexpr unsigned LB_RESETCONTENT = 1029;
constexpr unsigned CB_ADDSTRING = 1027;
constexpr unsigned CB_RESETCONTENT = 1035;

// Notification codes in the high word of a command's lParam.
constexpr uint16_t BN_CLICKED = 0;
constexpr uint16_t CBN_SELCHANGE = 1;
constexpr uint16_t LBN_DBLCLK = 2;
constexpr uint16_t EN_CHANGE = 0x0300;

// A command's parameters: wParam the control id, lParam the control's handle in its low word
// and the notification code in its high word. Controls are known by their ids, so a command
// carries the id as the handle.
constexpr intptr_t MakeCommandParam(int controlId, uint16_t notification) {
    return static_cast<intptr_t>((static_cast<uint32_t>(notification) << 16) |
                                 static_cast<uint16_t>(controlId));
}
constexpr uint16_t LowWord(intptr_t value) {
    return static_cast<uint16_t>(value & 0xFFFF);
}
constexpr uint16_t HighWord(intptr_t value) {
    return static_cast<uint16_t>((static_cast<uint32_t>(value) >> 16) & 0xFFFF);
}

// The result of a window procedure.
using LRESULT = intptr_t;

}  // namespace lexidor
