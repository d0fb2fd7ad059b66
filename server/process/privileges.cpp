// SettleUser: the user looked up, its groups, group and user taken on, and the way back to root
// checked to be closed.

#include "server/process/privileges.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace websterd {
namespace {

std::string SwitchError(const std::string& user, const char* step) {
    return "cannot switch to user " + user + " (" + step + "): " + std::strerror(errno);
}

}  // namespace

bool SettleUser(const std::string& user, std::string& error) {
    const bool root = ::geteuid() == 0;
    if (user.empty()) {
        if (root) {
            error = "refusing to serve as root; name an unprivileged user with --user";
            return false;
        }
        return true;
    }
    const passwd* account = ::getpwnam(user.c_str());
    if (account == nullptr) {
        error = "unknown user " + user + " for --user";
        return false;
    }
    if (account->pw_uid == 0) {
        error = "--user " + user + " is root; name an unprivileged user";
        return false;
    }
    if (!root) {
        if (account->pw_uid == ::geteuid()) {
            return true;
        }
        error = "cannot switch to user " + user + ": only root can";
        return false;
    }
    // Supplementary groups first, while root may still set them; the user id last, since it
    // takes the right to change the others with it.
    const uid_t uid = account->pw_uid;
    const gid_t gid = account->pw_gid;
    if (::initgroups(user.c_str(), gid) != 0) {
        error = SwitchError(user, "groups");
        return false;
    }
    if (::setgid(gid) != 0) {
        error = SwitchError(user, "group");
        return false;
    }
    if (::setuid(uid) != 0) {
        error = SwitchError(user, "user");
        return false;
    }
    if (::setuid(0) == 0 || ::geteuid() != uid || ::getegid() != gid) {
        error = "cannot switch to user " + user + ": root could be taken back";
        return false;
    }
    return true;
}

}  // namespace websterd
