#pragma once

// How a stored value is read: as a number or as a text bounded by a buffer, from one reading of
// the file. Every reader of the settings file goes through these, so that each kind of value
// reads alike wherever it is kept. Nothing here touches the disk.

#include <string>
#include <string_view>
#include <unordered_map>

#include "settings/ini_document.h"

namespace profile {

// A text that begins with a decimal number (optional minus sign), after any blanks and tabs,
// gives that number taken as a signed 16-bit integer (so "65535" gives -1); any other text, the
// empty one included, gives 0.
int ProfileIntFromText(std::string_view text);

// The part of a value that fits a buffer of bufferSize bytes with its NUL: at most
// bufferSize - 1 bytes, and never past an embedded NUL.
std::string_view ProfileTextForBuffer(std::string_view value, int bufferSize);

// The key's value as a number; defaultValue when the key is missing.
int ReadProfileInt(const IniDocument& document, std::string_view section, std::string_view key,
                   int defaultValue);

// The key's value as ProfileTextForBuffer gives it; empty when the key is missing.
std::string ReadProfileText(const IniDocument& document, std::string_view section,
                            std::string_view key, int bufferSize);

// One section's keys gathered in one walk over the document, for a reader of many keys: each
// reads as ReadProfileInt and ReadProfileText read it from the document, without a walk of its
// own.
class ProfileSection {
  public:
    ProfileSection(const IniDocument& document, std::string_view section);

    int ReadInt(std::string_view key, int defaultValue) const;
    std::string ReadText(std::string_view key, int bufferSize) const;

  private:
    const std::string* Find(std::string_view key) const;

    std::unordered_map<std::string, std::string>
        values_;  // by key in lower case; the first of each
};

}  // namespace profile
