// The connection manager: server choice, connect, the close and send paths, and the two
// window-procedure cases that belong to the connection.

#include "net/connection_manager.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "net/library_error_text.h"
#include "net/socket_errors.h"
#include "net/wsock.h"
#include "protocol/transcript.h"
#include "protocol/window_messages.h"
#include "settings/settings_file.h"

namespace lexidor {
namespace {

constexpr const char* kServiceName = "webster";

}  // namespace

ConnectionManager::ConnectionManager(Host& host, const char* iniPath, wsock::MessageWindow& window,
                                     ResponseReader& reader, ReplyLineHandler& lineHandler)
    : host_(host), iniPath_(iniPath), window_(window), reader_(reader), lineHandler_(lineHandler) {}

wsock::SOCKET ConnectionManager::ConnectToHost(const char* host, uint16_t port,
                                               const char* service) {
    wsock::sockaddr_in record;
    std::memset(&record, 0, sizeof record);
    record.sin_family = wsock::AF_INET;

    const uint32_t address = wsock::inet_addr(host);
    if (address != wsock::INADDR_NONE) {
        record.sin_addr.s_addr = address;
    } else {
        const wsock::hostent* entry = wsock::gethostbyname(host);
        if (entry == nullptr) {
            ReportSocketError(host_, ("Lexidor: " + std::string(host) + ": unknown host").c_str());
            return wsock::INVALID_SOCKET;
        }
        std::memcpy(&record.sin_addr.s_addr, entry->h_addr_list[0], sizeof record.sin_addr);
    }

    if (port != 0) {
        record.sin_port = wsock::htons(port);
    } else {
        const wsock::servent* entry = wsock::getservbyname(service, "tcp");
        if (entry == nullptr) {
            ReportSocketError(host_, "Lexidor: getservbyname failed");
            return wsock::INVALID_SOCKET;
        }
        record.sin_port = static_cast<uint16_t>(entry->s_port);
    }

    const wsock::SOCKET s = wsock::socket(wsock::AF_INET, wsock::SOCK_STREAM, 0);
    if (s < 0) {
        ReportSocketError(host_, "Lexidor: could not get socket");
        return wsock::INVALID_SOCKET;
    }
    if (wsock::connect(s, reinterpret_cast<const wsock::sockaddr*>(&record), sizeof record) < 0) {
        // The pass over the entries writes errno's text after this returns: it is to describe
        // the connect, not whatever the report and the close did afterwards.
        const int connectErrno = errno;
        PrintOutput(host_, "Lexidor: could not connect to host %s\r\n", host);
        ReportSocketError(host_, "");
        wsock::closesocket(s);
        errno = connectErrno;
        return wsock::INVALID_SOCKET;
    }
    return s;
}

void ConnectionManager::OpenServer() {
    if (serverSocket != -1) {
        CloseServer();
    }

    std::string address;
    uint16_t port = 0;
    const auto tryEntry = [&](int index) {
        port = ReadServerPort(iniPath_, index);
        PrintOutput(host_, "Trying webster server at address %s, port %u ...\r\n", address.c_str(),
                    static_cast<unsigned>(port));
        serverSocket = ConnectToHost(address.c_str(), port, kServiceName);
    };

    // The selected line's position is taken as the entry number, even where an empty entry
    // before it makes the two differ.
    const int selection = host_.GetServerListSelection();
    if (selection >= 0) {
        address = ReadServerAddress(iniPath_, selection);
        if (!address.empty()) {
            tryEntry(selection);
        }
    }

    if (serverSocket == -1) {
        const int count = ReadServerCount(iniPath_);
        for (int index = 0; index < count && serverSocket == -1; ++index) {
            address = ReadServerAddress(iniPath_, index);
            if (address.empty()) {
                continue;
            }
            tryEntry(index);
            if (serverSocket == -1) {
                const int attemptErrno = errno;
                PrintOutput(host_, "Problem with server host %s\r\n", address.c_str());
                PrintOutput(host_, "webster server error: %s\r\n", LibraryErrorText(attemptErrno));
            }
        }
    }

    if (serverSocket == -1) {
        host_.SetStatusText("Error:");
        host_.SetCaption("Lexidor");
        PrintOutput(host_, "\r\n**********\r\n");
        PrintOutput(host_, "Couldn't access a webster host.  Be sure to set at least one\r\n");
        PrintOutput(host_, "Webster address and port in the options dialog.  I have opted to\r\n");
        PrintOutput(host_, "use \"webster\" as the default service name for Lexidor\r\n");
        PrintOutput(host_, "if this causes problems please let me know. vantre\r\n");
        return;
    }

    PrintOutput(host_, "Connected to host %s\r\n", address.c_str());
    host_.SetStatusText("Lexidor Ver. 0.8");
    host_.SetCaption(("Lexidor : " + address + " (" + std::to_string(port) + ")").c_str());
    wsock::WSAAsyncSelect(serverSocket, window_, WM_SOCKETEVENT, wsock::FD_READ);
}

void ConnectionManager::CloseServer() {
    const int closeErrno = errno;
    host_.SetStatusText("Webster Server Error:");
    PrintOutput(host_, "Webster server error: %s\n", LibraryErrorText(closeErrno));
    PrintOutput(host_, "Webster server connection closed.\n");
    DisconnectServer();
}

void ConnectionManager::DisconnectServer() {
    if (serverSocket != -1) {
        wsock::closesocket(serverSocket);
        serverSocket = -1;
    }
}

int ConnectionManager::SendRequest(const char* text) {
    if (serverSocket == -1) {
        OpenServer();
    }
    if (serverSocket == -1) {
        return 0;
    }
    // A request line is at most a keyword and a 511-character word; a shorter count sent is
    // not followed up.
    const int length = static_cast<int>(std::strlen(text));
    if (wsock::send(serverSocket, text, length, 0) < 0) {
        PrintOutput(host_, "Error sending to webster server: %s\n", LibraryErrorText(errno));
        return 0;
    }
    return 1;
}

void ConnectionManager::ReadServerData() {
    if (serverSocket == -1) {
        OpenServer();
        if (serverSocket == -1) {
            return;
        }
    }
    const int count =
        wsock::recv(serverSocket, reader_.receiveBuffer, ResponseReader::kReceiveSize, 0);
    if (count == 0) {
        CloseServer();  // the held bytes stay for the next connection
        return;
    }
    if (count < 0) {
        // A failed receive is never data: nothing there yet is no event at all, and any other
        // failure ends the connection as the peer's close would.
        if (wsock::WSAGetLastError() != wsock::WSAEWOULDBLOCK) {
            CloseServer();
        }
        return;
    }
    reader_.TakeReceived(count, lineHandler_);
}

// Only FD_READ is asked for, so no other event is looked for here: the peer's close shows as a
// receive of 0 bytes.
void ConnectionManager::OnSocketEvent(uintptr_t /*wParam*/, intptr_t lParam) {
    const uint16_t error = wsock::WSAGETSELECTERROR(lParam);
    if (error != 0) {
        PrintOutput(host_, "\r\nError: select error (%d)\r\n", static_cast<int>(error));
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
