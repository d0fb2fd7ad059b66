#pragma once

// Where the settings file lives. It stays beside the executable, named after it (MakeIniPath),
// whenever a write can land there: a build tree, a portable copy, a folder holding a link to a
// writable file. Otherwise, as for an installed program whose folder belongs to the system, it
// is $XDG_CONFIG_HOME/lexidor/lexidor.ini, with ~/.config standing in when the variable is
// unset or not an absolute path. This file only chooses the path; it reads no settings.

#include <string>

namespace lexidor {

// The user's folders as the environment names them; empty when unknown.
struct UserFolders {
    std::string configHome;  // XDG_CONFIG_HOME
    std::string home;
};

enum class BesideExecutable { kWritable, kNotWritable };

// The user's own settings file: configHome/lexidor/lexidor.ini, or home/.config/lexidor/...
// Empty when neither folder is known or the path would not fit kIniPathSize.
std::string UserSettingsFile(const UserFolders& folders);

// The rule on facts already gathered. besidePath is MakeIniPath of the executable.
std::string ChooseSettingsFile(const std::string& besidePath, BesideExecutable beside,
                               const UserFolders& folders);

// XDG_CONFIG_HOME and HOME of the running user, the password database's home folder when HOME
// is unset.
UserFolders CurrentUserFolders();

// Whether a write of a settings file at path can land: the writer locks a file beside path and
// replaces the file through a new file beside it, so the folder of path and, for a link, the
// folder of its target have to take new files; a link that is not followed (to a file of
// another user, say) cannot be written.
BesideExecutable ProbeBesideExecutable(const std::string& path);

// The settings file of the running program. When that is the user's own file, its folders are
// made (mode 0700) so that the first write can create it.
std::string LocateSettingsFile(const std::string& executablePath);

}  // namespace lexidor
