#pragma once

// Where the settings files live. The user's own file stays beside the executable, named after
// it (MakeIniPath), whenever a write can land there: a build tree, a portable copy, a folder
// holding a link to a writable file. An installed program (its executable in the folder the
// build installs programs into) and one whose folder cannot be written use
// $XDG_CONFIG_HOME/lexidor/lexidor.ini instead, with ~/.config standing in when the variable is
// unset or not an absolute path: an installed program's folder belongs to the system, also
// when the one who runs it (root) could write there. The system-wide file, which names the
// servers of users whose own file names none, is lexidor/lexidor.ini in the folders of
// $XDG_CONFIG_DIRS (/etc/xdg when unset). This file only chooses the paths; it reads no
// settings.

#include <string>

namespace lexidor {

// The user's folders as the environment names them; empty when unknown.
struct UserFolders {
    std::string configHome;  // XDG_CONFIG_HOME
    std::string home;
};

enum class BesideExecutable {
    kWritable,
    kNotWritable,
    kInstalled,  // the folder the program was installed into: never written, whoever runs it
};

// The user's own settings file: configHome/lexidor/lexidor.ini, or home/.config/lexidor/...
// Empty when neither folder is known or the path would not fit kIniPathSize.
std::string UserSettingsFile(const UserFolders& folders);

// The rule on facts already gathered. besidePath is MakeIniPath of the executable. Empty when
// an installed program has no folder of the user's to use: reads then give the defaults and
// writes fail.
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

// Whether the executable lies in installFolder (the absolute folder the build installs
// programs into), each side taken with its links resolved; kWritable and kNotWritable come
// from ProbeBesideExecutable otherwise.
bool InInstallFolder(const std::string& executablePath, const std::string& installFolder);

// The settings file of the running program; installFolder as for InInstallFolder, empty for
// none. When that is the user's own file, its folders are made (mode 0700) so that the first
// write can create it.
std::string LocateSettingsFile(const std::string& executablePath,
                               const std::string& installFolder = {});

// The system-wide settings file: lexidor/lexidor.ini in the first folder of configDirs (a
// colon-separated list as in XDG_CONFIG_DIRS, /etc/xdg when empty; relative folders are passed
// by) that holds one as a regular file. Empty when none does.
std::string SystemSettingsFile(const std::string& configDirs);
// SystemSettingsFile of this process's XDG_CONFIG_DIRS.
std::string LocateSystemSettingsFile();

}  // namespace lexidor
