// lexidor-settings: the one change to the client's settings file that a script needs, made by
// the same code as the client's own, so that the file's format and locking are kept.
//
//   lexidor-settings FILE add-server-if-none ADDRESS PORT
//
// Adds the server entry only when the file configures no server; says what it did on stdout.

#include <cstdio>
#include <cstring>

#include "settings/settings_file.h"

namespace {

int Usage() {
    std::fputs("usage: lexidor-settings FILE add-server-if-none ADDRESS PORT\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 || std::strcmp(argv[2], "add-server-if-none") != 0)
        return Usage();
    const char* iniPath = argv[1];
    const char* address = argv[3];
    const char* port = argv[4];

    const int servers = lexidor::ReadServerCount(iniPath);
    if (servers > 0) {
        std::printf("%s already names %d server(s); left as it is\n", iniPath, servers);
        return 0;
    }
    if (!lexidor::AddServerEntry(iniPath, address, port)) {
        std::fprintf(stderr, "lexidor-settings: could not write %s\n", iniPath);
        return 1;
    }
    std::printf("added %s port %s to %s\n", address, port, iniPath);
    return 0;
}
