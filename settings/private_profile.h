#pragma once

// Private-profile access: reading and writing single values of an INI file, the way the
// program's settings are kept. Every call opens the file afresh; nothing is cached.
//
// - Section and key names match without regard to letter case and are written as given.
// - A missing file, section or key gives the default.
// - Values are 8-bit bytes, stored and read unchanged.
// - A write keeps everything else in the file as it was (other sections and keys, their order,
//   comments, blank lines), replaces the file atomically, and is locked against other
//   processes writing the same file at the same moment.

namespace profile {

// A value that begins with a decimal number (optional minus sign), after any blanks and tabs,
// gives that number taken as a signed 16-bit integer; any other text gives 0; a missing value
// gives defaultValue.
int GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* path);

// Copies at most size - 1 characters of the value (or of defaultValue) and a NUL into buffer;
// returns the number of characters copied.
int GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                            char* buffer, int size, const char* path);

// Creates the file, section and key when missing; replaces the value of an existing key.
// Returns true when the new file is in place; on failure the old file stays as it was.
bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* path);

}  // namespace profile
