#pragma once

// The sockets layer: the Windows Sockets 1.1 operations the program uses, with their names,
// records and error codes, mapped onto BSD sockets and getaddrinfo. Start-up and clean-up,
// the last error code, address and service lookup, one kind of stream socket, blocking
// connect, send, recv, closesocket, and WSAAsyncSelect for read notifications through a
// SocketWatcher (net/socket_watcher.h).
//
// What Windows Sockets keeps per task is one SocketsLayer object (net/sockets_layer.h); here
// are the names, records and codes its calls use, and what keeps no state (byte order, dotted
// addresses, the error code mapping) as free functions.
//
// It does not offer what the program never calls (select, bind, listen, accept, datagrams,
// events other than FD_READ), and it turns no error code into words (net/socket_errors.h
// does that).
//
// Several of these names (AF_INET, SOCK_STREAM, INADDR_NONE, htons, ...) are macros in the
// system's own socket headers, so a file includes either this header or those, not both; the
// layer's own sources include this header first.

#include <cstdint>

#include "net/socket_watcher.h"
#include "net/sockets_layer.h"

namespace wsock {

constexpr SOCKET INVALID_SOCKET = -1;
constexpr int SOCKET_ERROR = -1;

constexpr int AF_INET = 2;
constexpr int SOCK_STREAM = 1;
constexpr uint32_t INADDR_NONE = 0xFFFFFFFF;
constexpr long FD_READ = 1;

// Windows Sockets error codes: 10000 + the BSD error number for the socket errors, 11001 and
// up for the resolver's.
constexpr int WSABASEERR = 10000;
constexpr int WSAEINTR = 10004;
constexpr int WSAEBADF = 10009;
constexpr int WSAEACCES = 10013;
constexpr int WSAEFAULT = 10014;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEMFILE = 10024;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAEINPROGRESS = 10036;
constexpr int WSAEALREADY = 10037;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAEDESTADDRREQ = 10039;
constexpr int WSAEMSGSIZE = 10040;
constexpr int WSAEPROTOTYPE = 10041;
constexpr int WSAENOPROTOOPT = 10042;
constexpr int WSAEPROTONOSUPPORT = 10043;
constexpr int WSAESOCKTNOSUPPORT = 10044;
constexpr int WSAEOPNOTSUPP = 10045;
constexpr int WSAEPFNOSUPPORT = 10046;
constexpr int WSAEAFNOSUPPORT = 10047;
constexpr int WSAEADDRINUSE = 10048;
constexpr int WSAEADDRNOTAVAIL = 10049;
constexpr int WSAENETDOWN = 10050;
constexpr int WSAENETUNREACH = 10051;
constexpr int WSAENETRESET = 10052;
constexpr int WSAECONNABORTED = 10053;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAENOBUFS = 10055;
constexpr int WSAEISCONN = 10056;
constexpr int WSAENOTCONN = 10057;
constexpr int WSAESHUTDOWN = 10058;
constexpr int WSAETOOMANYREFS = 10059;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAELOOP = 10062;
constexpr int WSAENAMETOOLONG = 10063;
constexpr int WSAEHOSTDOWN = 10064;
constexpr int WSAEHOSTUNREACH = 10065;
constexpr int WSASYSNOTREADY = 10091;
constexpr int WSAVERNOTSUPPORTED = 10092;
constexpr int WSANOTINITIALISED = 10093;
constexpr int WSAHOST_NOT_FOUND = 11001;
constexpr int WSATRY_AGAIN = 11002;
constexpr int WSANO_RECOVERY = 11003;
constexpr int WSANO_DATA = 11004;

// The Windows Sockets code for a system error number. Numbers that Windows Sockets has no
// code for are returned as they are; no code lies below 10000, so they read as unknown.
int WsaErrorFromErrno(int errnoValue);
// The Windows Sockets code for a getaddrinfo result other than 0 (EAI_*); errnoValue is
// consulted for EAI_SYSTEM.
int WsaErrorFromResolver(int resolverError, int errnoValue);

// ---- Start-up records -----------------------------------------------------------------------

constexpr int WSADESCRIPTION_LEN = 256;
constexpr int WSASYS_STATUS_LEN = 128;

struct WSADATA {
    uint16_t wVersion;      // the version the caller is to use: low byte major, high minor
    uint16_t wHighVersion;  // the highest version this layer offers
    char szDescription[WSADESCRIPTION_LEN + 1];
    char szSystemStatus[WSASYS_STATUS_LEN + 1];
    uint16_t iMaxSockets;
    uint16_t iMaxUdpDg;
};

// ---- Addresses and lookups ------------------------------------------------------------------

struct in_addr {
    uint32_t s_addr;  // network byte order
};

struct sockaddr {
    uint16_t sa_family;
    char sa_data[14];
};

struct sockaddr_in {
    int16_t sin_family;
    uint16_t sin_port;  // network byte order
    in_addr sin_addr;
    char sin_zero[8];
};
static_assert(sizeof(sockaddr_in) == 16 && sizeof(sockaddr) == 16);

struct hostent {
    char* h_name;
    char** h_aliases;  // always empty
    int16_t h_addrtype;
    int16_t h_length;    // 4
    char** h_addr_list;  // null-terminated; each entry 4 bytes, network byte order
};

struct servent {
    char* s_name;
    char** s_aliases;
    int16_t s_port;  // network byte order
    char* s_proto;
};

uint16_t(htons)(uint16_t hostValue);

// A dotted address is four decimal numbers from 0 to 255 joined by dots, and nothing else.
// Gives its address in network byte order, or INADDR_NONE for every other text (null, empty,
// a host name, short or padded forms), which 255.255.255.255 itself also gives.
uint32_t inet_addr(const char* text);

constexpr intptr_t MAKELONG(uint16_t low, uint16_t high) {
    return static_cast<intptr_t>(static_cast<uint32_t>(low) | (static_cast<uint32_t>(high) << 16));
}
// The two halves of a notification's lParam.
constexpr uint16_t WSAGETSELECTEVENT(intptr_t lParam) {
    return static_cast<uint16_t>(static_cast<uint32_t>(lParam) & 0xFFFF);
}
constexpr uint16_t WSAGETSELECTERROR(intptr_t lParam) {
    return static_cast<uint16_t>(static_cast<uint32_t>(lParam) >> 16);
}

}  // namespace wsock
