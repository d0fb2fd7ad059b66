#pragma once

// The connection manager: owns the one TCP connection to a webster server. It picks a server
// from the settings file (the selected server-list line first, then one pass over every entry),
// resolves, connects, registers for read notifications, sends requests and closes, reporting
// each step in the transcript, the status line and the caption. It also supplies the main
// window procedure's cases for the socket message and the server-list double-click, and
// ReadServerData, which receives into the response reader.

#include <cstdint>

#include "net/socket_watcher.h"
#include "protocol/host.h"
#include "protocol/response_reader.h"
#include "protocol/server_link.h"

namespace lexidor {

class ConnectionManager : public ServerLink {
  public:
    // iniPath: the settings file, read afresh at every attempt. window receives WM_SOCKETEVENT.
    // The reader and the line handler (the interpreter) get what ReadServerData receives.
    ConnectionManager(Host& host, const char* iniPath, wsock::MessageWindow& window,
                      ResponseReader& reader, ReplyLineHandler& lineHandler);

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

    wsock::SOCKET serverSocket = -1;

  private:
    Host& host_;
    const char* iniPath_;
    wsock::MessageWindow& window_;
    ResponseReader& reader_;
    ReplyLineHandler& lineHandler_;
};

}  // namespace lexidor
