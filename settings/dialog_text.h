#pragma once

// Reading a control's text the way the settings code takes it: as 8-bit (UTF-8) characters,
// at most limit - 1 bytes, cut before a character that would not fit whole.

#include <QString>
#include <cstddef>
#include <string>

namespace lexidor {

std::string ControlTextBytes(const QString& text, std::size_t limit);

}  // namespace lexidor
