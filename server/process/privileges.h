// Who websterd runs as. Started as root (to bind a privileged port by hand), it serves only as
// the unprivileged user that --user names, switching to it once the listeners are bound and
// before any database is read; without --user it refuses to serve. Started as anyone else it
// stays who it is. It does not bind sockets or read files.
#pragma once

#include <string>

namespace websterd {

// user: the --user value, empty when not given. Returns false, saying why in error, when root
// was not given an unprivileged user, the user is unknown or the switch did not hold.
bool SettleUser(const std::string& user, std::string& error);

}  // namespace websterd
