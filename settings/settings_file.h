#pragma once

// The settings file's rules: where it lives, its sections and keys, and how the server
// entries, the window position, the no-INDEX option and the word history are laid out in it.
// Start-up, shutdown, the Servers dialog, FillServerList and the connection manager call these
// and never touch the file format themselves. Every writer returns whether the file holds the
// change; on false the file stays as it was and errno tells why.
//
// Section "Lexidor": xpos, ypos, noINDEX, nServers, server%d, port%d.
// Section "LexidorWords": nWords, w%d.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lexidor {

constexpr int kIniPathSize = 256;
constexpr int kValueSize = 512;  // every text value is read with this limit
constexpr int kMaxSavedWords = 50;

// The settings path for an executable: cut at the last "." of its file name, if any, then
// ".ini". Fits kIniPathSize bytes with its NUL; empty when it would not.
std::string MakeIniPath(const char* executablePath);
// The running executable's own path.
std::string ExecutablePath();

// Server entries.
int ReadServerCount(const char* iniPath);                       // nServers, 0 when missing
std::string ReadServerAddress(const char* iniPath, int index);  // at most 511 characters
uint16_t ReadServerPort(const char* iniPath, int index);        // port%d as an integer
// nServers and the address and port of every entry from 0 to nServers - 1, empty ones
// included, from one reading of the file, so that they match one state of it; each reads as
// the readers of one value above read it.
struct ServerEntries {
    int count;
    std::vector<std::string> addresses;
    std::vector<uint16_t> ports;
};
//
// The user's file names the servers once it holds nServers, an empty list included (the Servers
// dialog writes it); until then the system-wide file at systemIniPath (empty: none) stands in.
ServerEntries ReadServerEntries(const char* iniPath, const char* systemIniPath = "");
// Makes the system-wide entries the user's own before the user's first change of them: while
// iniPath holds no nServers, copies nServers and every server%d and port%d below it, as text,
// from systemIniPath. Succeeds without a change when the user's file has its own list or there
// is no system-wide file.
[[nodiscard]] bool AdoptSystemServers(const char* iniPath, const char* systemIniPath);
// Whether the file can keep this address and port as they are (no line break in either).
bool CanStoreServerEntry(const char* address, const char* port);
// Writes the new entry at index nServers, then raises nServers by one.
[[nodiscard]] bool AddServerEntry(const char* iniPath, const char* address, const char* port);
// Drops every entry whose address is exactly address, closing up the rest in order, and sets
// nServers to the number kept. Does nothing, and succeeds, when no address is given.
[[nodiscard]] bool DeleteServerEntries(const char* iniPath, const char* address);

// Window position: nullopt unless both xpos and ypos are stored and neither is -1.
struct WindowPosition {
    int x;
    int y;
    friend bool operator==(const WindowPosition&, const WindowPosition&) = default;
};
std::optional<WindowPosition> ReadWindowPosition(const char* iniPath);
[[nodiscard]] bool WriteWindowPosition(const char* iniPath, WindowPosition position);

bool ReadNoIndex(const char* iniPath);
[[nodiscard]] bool WriteNoIndex(const char* iniPath, bool checked);

// Word history, newest first. Reading skips empty words and has no upper bound; writing stores
// at most kMaxSavedWords.
std::vector<std::string> ReadWordHistory(const char* iniPath);
[[nodiscard]] bool WriteWordHistory(const char* iniPath, const std::vector<std::string>& words);

}  // namespace lexidor
