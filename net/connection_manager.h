#pragma once

// The connection manager: owns the one TCP connection to a webster server. OpenServer walks
// the settings entries in their order (net/server_choice.h), makes one attempt at each until
// one connects (net/server_connect.h) and takes read notifications; SendRequest and CloseServer are
// the protocol's link to it. Every text it writes comes from net/connection_reports.h. It also
// supplies the main window procedure's cases for the socket message and the server-list
// double-click, and ReadServerData, which has the response reader receive from the connection.

#include <cstdint>
#include <string>

#include "net/server_connect.h"
#include "net/socket_watcher.h"
#include "net/sockets_layer.h"
#include "protocol/host.h"
#include "protocol/response_reader.h"
#include "protocol/server_link.h"

namespace lexidor {

class ConnectionManager : public ServerLink {
  public:
    // iniPath: the settings file, read afresh at every search, with systemIniPath, the
    // system-wide file whose servers stand in while it names none (empty: none). The socket
    // message goes to window. The reader receives what ReadServerData reads.
    ConnectionManager(Host& host, const char* iniPath, wsock::SocketsLayer& sockets,
                      wsock::MessageWindow& window, ResponseReader& reader,
                      const char* systemIniPath = "");

    // Where ReadServerData hands the lines it cuts: the interpreter, which itself closes
    // through this manager, so it is handed over once both exist.
    void DeliverLinesTo(ReplyLineHandler& lineHandler) { lineHandler_ = &lineHandler; }

    // Returns the connected socket, or -1 after reporting the failure.
    wsock::SOCKET ConnectToHost(const char* host, uint16_t port, const char* service);
    void OpenServer();
    void CloseServer() override;
    void DisconnectServer();
    int SendRequest(const char* text) override;
    void ReadServerData();

    // Cases of the main window procedure; both count as handled.
    void OnSocketEvent(uintptr_t wParam, intptr_t lParam);
    void OnServerListDoubleClick();

    // The one connection socket, or -1 when there is none.
    wsock::SOCKET serverSocket() const { return serverSocket_; }

  private:
    // One attempt at address and port, reported as ConnectToHost reports it, with the read
    // notifications asked for on success; the outcome tells the pass what the failure was.
    ConnectOutcome Attempt(const std::string& address, uint16_t port);
    // Reports the close with the C library's text for systemError and closes.
    void CloseWithError(int systemError);

    Host& host_;
    const char* iniPath_;
    const char* systemIniPath_;
    wsock::SocketsLayer& sockets_;
    wsock::MessageWindow& window_;
    ResponseReader& reader_;
    ReplyLineHandler* lineHandler_ = nullptr;
    wsock::SOCKET serverSocket_ = -1;
};

}  // namespace lexidor
