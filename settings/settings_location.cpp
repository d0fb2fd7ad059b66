#include "settings/settings_location.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <vector>

#include "settings/profile_store.h"
#include "settings/settings_file.h"

namespace lexidor {
namespace {

bool IsAbsolute(const std::string& path) {
    return !path.empty() && path.front() == '/';
}

// The root keeps its slash: "/a.ini" gives "/", while a bare "a.ini" gives ".".
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes every missing folder on the way to path, each private to the user.
void MakeFolders(const std::string& path) {
    // Starting at 1 keeps a leading "/" from counting as a folder with an empty name. The results
    // of mkdir are ignored, since a folder that already exists makes it fail with EEXIST.
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        mkdir(path.substr(0, slash).c_str(), 0700);
    }
    mkdir(path.c_str(), 0700);
}

// path with its links resolved; path itself when it cannot be (a folder that is gone, say).
std::string Resolved(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

}  // namespace

std::string UserSettingsFile(const UserFolders& folders) {
    std::string configHome = folders.configHome;
    // A relative XDG_CONFIG_HOME is not to be used: it would name a different folder from every
    // working directory.
    if (!IsAbsolute(configHome)) {
        if (!IsAbsolute(folders.home)) {
            return {};
        }
        configHome = folders.home + "/.config";
    }
    std::string path = configHome + "/lexidor/lexidor.ini";
    // The NUL takes the last byte, so 255 characters is the longest path let through.
    if (path.size() >= static_cast<size_t>(kIniPathSize)) {
        return {};
    }
    return path;
}

std::string ChooseSettingsFile(const std::string& besidePath, BesideExecutable beside,
                               const UserFolders& folders) {
    if (!besidePath.empty() && beside == BesideExecutable::kWritable) {
        return besidePath;
    }
    std::string userFile = UserSettingsFile(folders);
    if (!userFile.empty() || beside == BesideExecutable::kInstalled) {
        return userFile;
    }
    // Without a folder of the user's own, the file beside the executable can still be read.
    return besidePath;
}

UserFolders CurrentUserFolders() {
    UserFolders folders{Environment("XDG_CONFIG_HOME"), Environment("HOME")};
    if (folders.home.empty()) {
        std::vector<char> buffer(16384);
        passwd entry{};
        passwd* found = nullptr;
        // getpwuid_r also returns 0 when the user has no entry; only found tells the two apart.
        // pw_dir points into buffer, so it is copied while buffer is alive.
        if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
            found != nullptr && found->pw_dir != nullptr) {
            folders.home = found->pw_dir;
        }
    }
    return folders;
}

BesideExecutable ProbeBesideExecutable(const std::string& path) {
    const std::optional<std::string> target = profile::FollowedSettingsPath(path.c_str());
    const auto takesNewFiles = [](const std::string& file) {
        return access(FolderOf(file).c_str(), W_OK | X_OK) == 0;
    };
    // The lock goes beside the path, the temporary file beside the file it replaces.
    return target && takesNewFiles(path) && takesNewFiles(*target) ? BesideExecutable::kWritable
                                                                   : BesideExecutable::kNotWritable;
}

bool InInstallFolder(const std::string& executablePath, const std::string& installFolder) {
    return IsAbsolute(installFolder) && IsAbsolute(executablePath) &&
           Resolved(FolderOf(executablePath)) == Resolved(installFolder);
}

std::string LocateSettingsFile(const std::string& executablePath,
                               const std::string& installFolder) {
    const std::string beside = MakeIniPath(executablePath.c_str());
    BesideExecutable place = BesideExecutable::kNotWritable;
    if (InInstallFolder(executablePath, installFolder)) {
        place = BesideExecutable::kInstalled;
    } else if (!beside.empty()) {
        place = ProbeBesideExecutable(beside);
    }
    std::string chosen = ChooseSettingsFile(beside, place, CurrentUserFolders());
    if (!chosen.empty() && chosen != beside) {
        MakeFolders(FolderOf(chosen));
    }
    return chosen;
}

std::string SystemSettingsFile(const std::string& configDirs) {
    std::istringstream folders(configDirs.empty() ? std::string("/etc/xdg") : configDirs);
    for (std::string folder; std::getline(folders, folder, ':');) {
        // A relative entry would name a different folder from every working directory.
        if (!IsAbsolute(folder)) {
            continue;
        }
        const std::string path = folder + "/lexidor/lexidor.ini";
        struct stat info {};
        if (path.size() < static_cast<size_t>(kIniPathSize) && stat(path.c_str(), &info) == 0 &&
            S_ISREG(info.st_mode)) {
            return path;
        }
    }
    return {};
}

std::string LocateSystemSettingsFile() {
    return SystemSettingsFile(Environment("XDG_CONFIG_DIRS"));
}

}  // namespace lexidor
