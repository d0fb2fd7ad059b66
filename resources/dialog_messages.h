#pragma once

// The messages that the dialog procedures take, with their numbers, and the packing of a
// command's parameters: wParam the control id, lParam the control's handle in its low word and
// the notification code in its high word. Controls are known by their ids, so a command carries
// the id as the handle. No Qt here.

#include <cstdint>

namespace lexidor {

constexpr unsigned WM_INITDIALOG = 0x0110;
constexpr unsigned WM_COMMAND = 0x0111;

// Notification codes in the high word of a command's lParam.
constexpr uint16_t BN_CLICKED = 0;
constexpr uint16_t CBN_SELCHANGE = 1;
constexpr uint16_t LBN_DBLCLK = 2;
constexpr uint16_t EN_CHANGE = 0x0300;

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

}  // namespace lexidor
