// The connection manager: the search for a server, the close and send paths, and the two
// window-procedure cases that belong to the connection.

#include "net/connection_manager.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "net/connection_reports.h"
#include "net/server_choice.h"
#include "net/server_connect.h"
#include "net/wsock.h"
#include "protocol/window_messages.h"

namespace lexidor {
namespace {

constexpr const char* kServiceName = "webster";

}  // namespace

ConnectionManager::ConnectionManager(Host& host, const char* iniPath, wsock::SocketsLayer& sockets,
                                     wsock::MessageWindow& window, ResponseReader& reader,
                                     const char* systemIniPath)
    : host_(host),
      iniPath_(iniPath),
      systemIniPath_(systemIniPath),
      sockets_(sockets),
      window_(window),
      reader_(reader) {}

wsock::SOCKET ConnectionManager::ConnectToHost(const char* host, uint16_t port,
                                               const char* service) {
    const ConnectOutcome outcome = ConnectSocket(sockets_, host, port, service);
    ReportConnectFailure(host_, host, outcome);
    return outcome.socket;
}

ConnectOutcome ConnectionManager::Attempt(const std::string& address, uint16_t port) {
    ReportTrying(host_, address.c_str(), port);
    ConnectOutcome outcome = ConnectSocket(sockets_, address.c_str(), port, kServiceName);
    ReportConnectFailure(host_, address.c_str(), outcome);
    if (outcome.socket == wsock::INVALID_SOCKET) {
        return outcome;
    }
    // Without read notifications no reply would ever be read: such a connection is no use,
    // and the search goes on as after a failed connect.
    if (sockets_.WSAAsyncSelect(outcome.socket, window_, WM_SOCKETEVENT, wsock::FD_READ) != 0) {
        const int systemError = errno;
        ReportNoNotifications(host_, sockets_.WSAGetLastError());
        sockets_.closesocket(outcome.socket);
        return ConnectOutcome{wsock::INVALID_SOCKET, ConnectStep::kNone, 0, systemError};
    }
    return outcome;
}

void ConnectionManager::OpenServer() {
    if (serverSocket_ != -1) {
        CloseServer();
    }

    const ServerChoice servers(iniPath_, systemIniPath_);
    std::optional<ServerEntry> reached = servers.ForSelection(host_.GetServerListSelection());
    bool ending = false;
    if (reached) {
        const ConnectOutcome outcome = Attempt(reached->address, reached->port);
        serverSocket_ = outcome.socket;
        ending = ProgramEnding(outcome);
    }
    // A pass over many entries that fail at once gives the window its turn at each attempt,
    // and ends when the program does.
    for (int index = 0; serverSocket_ == -1 && !ending && index < servers.Count(); ++index) {
        reached = servers.At(index);
        if (!reached) {
            continue;
        }
        const ConnectOutcome outcome = Attempt(reached->address, reached->port);
        serverSocket_ = outcome.socket;
        if (serverSocket_ == -1) {
            ReportPassFailure(host_, reached->address.c_str(), outcome.systemError);
            ending = ProgramEnding(outcome);
        }
    }

    if (serverSocket_ == -1) {
        ReportNoServerReached(host_);
        return;
    }

    ReportConnected(host_, reached->address.c_str(), reached->port);
}

void ConnectionManager::CloseServer() {
    CloseWithError(errno);
}

void ConnectionManager::CloseWithError(int systemError) {
    ReportClosed(host_, systemError);
    DisconnectServer();
}

void ConnectionManager::DisconnectServer() {
    if (serverSocket_ != -1) {
        sockets_.closesocket(serverSocket_);
        serverSocket_ = -1;
    }
}

int ConnectionManager::SendRequest(const char* text) {
    if (serverSocket_ == -1) {
        OpenServer();
    }
    if (serverSocket_ == -1) {
        return 0;
    }
    // The layer sends the line whole or fails. A failure that left part of it on the wire,
    // or a socket that took nothing within the wait, ends the connection: the next request
    // must not be glued onto the fragment. Any other failure leaves it open.
    const int length = static_cast<int>(std::strlen(text));
    int sentBeforeFailure = 0;
    if (sockets_.send(serverSocket_, text, length, 0, &sentBeforeFailure) < 0) {
        const bool stuck = sentBeforeFailure > 0 ||
                           sockets_.WSAGetLastError() == wsock::WSAETIMEDOUT ||
                           sockets_.WSAGetLastError() == wsock::WSAEINTR;
        ReportSendFailure(host_, errno);
        if (stuck) {
            DisconnectServer();
        }
        return 0;
    }
    return 1;
}

void ConnectionManager::ReadServerData() {
    if (serverSocket_ == -1) {
        OpenServer();
        if (serverSocket_ == -1) {
            return;
        }
    }
    int receiveError = 0;
    const int count = reader_.ReceiveAndTake(
        [&](char* buffer, int size) {
            const int received = sockets_.recv(serverSocket_, buffer, size, 0);
            receiveError = errno;
            return received;
        },
        *lineHandler_);
    if (count == 0) {
        CloseServer();  // the held bytes stay for the next connection
        return;
    }
    // A failed receive is never data: nothing there yet is no event at all, and any other
    // failure ends the connection as the peer's close would.
    if (count < 0 && sockets_.WSAGetLastError() != wsock::WSAEWOULDBLOCK) {
        CloseWithError(receiveError);
    }
}

// Only FD_READ is asked for, so no other event is looked for here: the peer's close shows as a
// receive of 0 bytes.
void ConnectionManager::OnSocketEvent(uintptr_t /*wParam*/, intptr_t lParam) {
    const uint16_t error = wsock::WSAGETSELECTERROR(lParam);
    if (error != 0) {
        ReportSelectError(host_, error);
        return;
    }
    if (wsock::WSAGETSELECTEVENT(lParam) == wsock::FD_READ) {
        ReadServerData();
    }
}

void ConnectionManager::OnServerListDoubleClick() {
    if (host_.GetServerListSelection() < 0) {
        return;
    }
    OpenServer();
}

}  // namespace lexidor
