#pragma once

// Reading an INI file whole, and changing it safely while other processes may change it too.
//
// A change runs under an exclusive lock on a companion file, the settings path followed by
// ".lock", which is never renamed or removed, so that every writer locks the same thing. The new
// text goes into a temporary file beside the settings file, is flushed to disk and is renamed
// over it: a reader sees the old file or the new one, never a part of either. A change that
// fails at any step leaves the old file as it was, and so does a change of a file whose mode
// lets no one write it (a file marked read-only is not replaced, by root either). A settings
// path that is a symbolic link changes the file it points to and keeps the link, but only when
// that is a regular file of the user who runs the program; a link to anything else is neither
// read nor written, and its lock stays beside the link, never beside the target.
//
// Readers take no lock. Nothing here knows the meaning of a key.

#include <functional>
#include <optional>
#include <string>

#include "settings/ini_document.h"

namespace profile {

// Where the settings file at path is read and written: path itself, or the target of a link
// to a regular file that the running user owns; nullopt for a link to anything else. A
// dangling link is path itself, so that a write puts the file in the link's place.
std::optional<std::string> FollowedSettingsPath(const char* path);

// The document in the file; an empty one when the path is empty or the file is missing or
// cannot be read.
IniDocument LoadProfile(const char* path);

// Runs change on the document as it is in the file at this moment, under the lock, and puts the
// result in place. change returns false to give up, leaving the file untouched; a file its
// mode keeps from being written fails with EACCES, a link that is not followed with EPERM. Returns
// true when the file holds the changed document (also when the change altered nothing). When it
// returns false, errno tells why: the failing step's error, EINVAL for a change given up.
bool UpdateProfile(const char* path, const std::function<bool(IniDocument&)>& change);

}  // namespace profile
