#pragma once

// One sockets layer: the Windows Sockets 1.1 calls the program makes, as an object that holds
// what Windows Sockets keeps per task (the start-up count, the last error, the read
// notifications asked for, the lookup records). The program owns one, and so does each test
// client, so two of them in one process leave each other alone.
//
// The names, records and codes these calls take are in net/wsock.h. This header brings none
// of them, so that a file may use the system's socket headers beside it.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "net/socket_watcher.h"

namespace wsock {

struct WSADATA;
struct hostent;
struct servent;
struct sockaddr;
struct LookupRecords;

// What a host lookup found: on success (socketError 0) the IPv4 addresses, four bytes each in
// network byte order, and the host's canonical name; else the Windows Sockets code of the
// failure (WSAHOST_NOT_FOUND, WSATRY_AGAIN, WSANO_RECOVERY, WSANO_DATA).
struct HostLookup {
    int socketError = 0;
    std::string canonicalName;
    std::vector<std::array<char, 4>> addresses;
};

// The system's lookups behind gethostbyname and getservbyname. lookUpHost runs on a thread of
// its own and may take as long as it takes; lookUpService gives the port in network byte
// order, or nothing when the service list has no such service. An empty function stands for
// the system's own (getaddrinfo, the service database).
struct Resolver {
    std::function<HostLookup(const std::string& name)> lookUpHost;
    std::function<std::optional<uint16_t>(const std::string& name, const std::string& protocol)>
        lookUpService;
};

// One sockets layer. Not copyable; used from one thread. The watcher announces readable
// sockets for WSAAsyncSelect and waits for writable ones in connect and send; it is not owned
// and outlives the layer (null: WSAAsyncSelect fails with WSAEINVAL, and connect and send wait
// without it, blocking the thread up to the same limit).
class SocketsLayer {
  public:
    // How long a connect, or a send, may wait for the socket before it fails with
    // WSAETIMEDOUT.
    static constexpr std::chrono::milliseconds kWaitLimit{10'000};

    explicit SocketsLayer(SocketWatcher* watcher, std::chrono::milliseconds waitLimit = kWaitLimit,
                          Resolver resolver = {});
    // Stops the notifications still asked for; open sockets stay open.
    ~SocketsLayer();
    SocketsLayer(const SocketsLayer&) = delete;
    SocketsLayer& operator=(const SocketsLayer&) = delete;

    // A request for 1.1 or any later version is granted 1.1, as Windows Sockets grants the
    // highest version it has that does not exceed the request; a request below 1.1 (1.0, 0.x)
    // fails with WSAVERNOTSUPPORTED. The result is 0 or the error code itself (the last error
    // is not set, as with Windows Sockets). Each successful start-up is matched by one
    // WSACleanup.
    int WSAStartup(uint16_t versionRequested, WSADATA* data);
    // 0, or SOCKET_ERROR with WSANOTINITIALISED when there was no start-up left to end. Open
    // sockets are not closed by it.
    int WSACleanup();

    // The code of the last failed call. Calls that succeed leave it alone.
    int WSAGetLastError() const { return lastError_; }

    // Every call below fails with WSANOTINITIALISED before WSAStartup.

    // Looks a host up for IPv4 addresses (a dotted address too). Null on failure, with
    // WSAHOST_NOT_FOUND, WSATRY_AGAIN, WSANO_RECOVERY or WSANO_DATA. The record lives in this
    // layer and stays valid until its next gethostbyname.
    //
    // The lookup runs on a thread of its own while the watcher keeps the program answering, and
    // is given up after the wait limit, failing with WSATRY_AGAIN (errno ETIMEDOUT); cancelled
    // because the program is ending, it fails with WSAEINTR (errno EINTR). A lookup given up is
    // left to end on its own: its thread keeps only what it shares with nobody, and nothing
    // waits for it, not even the program's exit.
    hostent* gethostbyname(const char* name);
    // Looks a service up in the system's service list. Null with WSANO_DATA when there is
    // none. The record lives in this layer until its next getservbyname.
    servent* getservbyname(const char* name, const char* protocol);

    SOCKET socket(int family, int type, int protocol);
    // Returns when the connection is made or has failed, or after the wait limit, when it
    // fails with WSAETIMEDOUT (errno ETIMEDOUT); a wait cancelled because the program is
    // ending fails with WSAEINTR (errno EINTR). The watcher keeps the program answering
    // meanwhile, and before the attempt too, so that a connect refused at once is no moment
    // in which the window is deaf; a connect asked for once the program is ending fails with
    // WSAEINTR without an attempt. Only AF_INET records of 16 bytes.
    int connect(SOCKET s, const sockaddr* name, int nameLength);
    // Sends all length bytes or fails: when the socket takes only part of them, the rest
    // follows as it makes room, waiting through the watcher at most the wait limit in all
    // (then WSAETIMEDOUT, errno ETIMEDOUT; cancelled: WSAEINTR). Returns length or
    // SOCKET_ERROR; sentBeforeFailure, when given, tells how many bytes went before a failure.
    // Never raises SIGPIPE: a send to a closed connection fails with an error code instead.
    int send(SOCKET s, const char* buffer, int length, int flags, int* sentBeforeFailure = nullptr);
    // The bytes received, 0 when the peer has closed the connection, SOCKET_ERROR on failure
    // (WSAEWOULDBLOCK when a non-blocking socket has nothing yet). Re-arms the read
    // notification.
    int recv(SOCKET s, char* buffer, int length, int flags);
    // Forgets the socket's notification first, so nothing is posted for it afterwards.
    int closesocket(SOCKET s);

    // Asks for (message, s, MAKELONG(FD_READ, 0)) to be posted to window whenever s has data
    // to read or the peer has closed; after each post the notification waits for the next
    // recv on s. Makes s non-blocking. events is FD_READ, or 0 to stop the notifications (s
    // stays non-blocking); any other event fails with WSAEINVAL, as does a layer without a
    // watcher.
    int WSAAsyncSelect(SOCKET s, MessageWindow& window, unsigned message, long events);

  private:
    struct Registration {
        MessageWindow* window;
        unsigned message;
    };

    // Set the last error (from code, or from the current errno) and return SOCKET_ERROR.
    int Fail(int code);
    int FailFromErrno();
    // True after a WSAStartup not yet matched by WSACleanup; otherwise sets WSANOTINITIALISED.
    bool RequireStartup();

    // Waits for s to become writable (or readable) until deadline; sets the last error (the
    // timedOutError when the deadline passes) and errno and returns false when it does not.
    bool WaitUntilReady(SOCKET s, Readiness readiness,
                        std::chrono::steady_clock::time_point deadline, int timedOutError);
    // What a call that may wait does first, as Windows Sockets' blocking hook: the program
    // answers what has come for it. False, with WSAEINTR, when the program is ending.
    bool AnswerBeforeBlocking();
    // The host lookup on a thread of its own, waited for through the watcher; nullopt, with the
    // last error set, when it was given up.
    std::optional<HostLookup> LookUpHostOffThread(const char* name);

    void PostReadNotification(SOCKET s);
    // A recv on s was made: its read notification may be posted again.
    void RearmNotification(SOCKET s);
    // s is about to be closed: no notification may reach it afterwards.
    void ForgetNotification(SOCKET s);

    SocketWatcher* watcher_;
    const std::chrono::milliseconds waitLimit_;
    Resolver resolver_;
    std::unordered_map<SOCKET, Registration> registrations_;
    std::unique_ptr<LookupRecords> lookupRecords_;
    int startupCount_ = 0;
    int lastError_ = 0;
};

}  // namespace wsock
