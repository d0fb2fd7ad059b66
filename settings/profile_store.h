#pragma once

// Reading an INI file whole, and changing it safely while other processes may change it too.
//
// A change runs under an exclusive lock on a companion file, the settings file's name followed by
// ".lock", which is never renamed or removed, so that every writer locks the same thing. The new
// text goes into a temporary file beside the settings file, is flushed to disk and is renamed
// over it: a reader sees the old file or the new one, never a part of either. A change that
// fails at any step leaves the old file as it was. A settings path that is a symbolic link
// changes the file it points to and keeps the link.
//
// Readers take no lock. Nothing here knows the meaning of a key.

#include <functional>

#include "settings/ini_document.h"

namespace profile {

// The document in the file; an empty one when the path is empty or the file is missing or
// cannot be read.
IniDocument LoadProfile(const char* path);

// Runs change on the document as it is in the file at this moment, under the lock, and puts the
// result in place. change returns false to give up, leaving the file untouched. Returns true
// when the file holds the changed document (also when the change altered nothing). When it
// returns false, errno tells why: the failing step's error, EINVAL for a change given up.
bool UpdateProfile(const char* path, const std::function<bool(IniDocument&)>& change);

}  // namespace profile
