#include "settings/settings_location.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <vector>

#include "settings/profile_store.h"
#include "settings/settings_file.h"

namespace lexidor {
namespace {

bool IsAbsolute(const std::string& path) {
    return !path.empty() && path.front() == '/';
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes every missing folder on the way to path, each private to the user.
void MakeFolders(const std::string& path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        mkdir(path.substr(0, slash).c_str(), 0700);
    }
    mkdir(path.c_str(), 0700);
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
    // Without a folder of the user's own, the file beside the executable can still be read.
    return userFile.empty() ? besidePath : userFile;
}

UserFolders CurrentUserFolders() {
    UserFolders folders{Environment("XDG_CONFIG_HOME"), Environment("HOME")};
    if (folders.home.empty()) {
        std::vector<char> buffer(16384);
        passwd entry{};
        passwd* found = nullptr;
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

std::string LocateSettingsFile(const std::string& executablePath) {
    const std::string beside = MakeIniPath(executablePath.c_str());
    const BesideExecutable writable =
        beside.empty() ? BesideExecutable::kNotWritable : ProbeBesideExecutable(beside);
    std::string chosen = ChooseSettingsFile(beside, writable, CurrentUserFolders());
    if (chosen != beside) {
        MakeFolders(FolderOf(chosen));
    }
    return chosen;
}

}  // namespace lexidor
