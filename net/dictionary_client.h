#pragma once

// Everything of the client that is not the window: the response reader and interpreter, the
// connection manager and the requests, wired to one host, one settings file and one sockets
// layer. The desktop program owns one; tests build fresh ones.
//
// The parts are made in the order they need each other; the one loop among them, the
// interpreter closing through the connection that feeds it lines, is closed once both exist.

#include "net/connection_manager.h"
#include "net/sockets_layer.h"
#include "protocol/requests.h"
#include "protocol/response_interpreter.h"
#include "protocol/response_reader.h"

namespace lexidor {

struct DictionaryClient {
    // systemIniPath: the system-wide settings file (empty: none), as ConnectionManager takes it.
    DictionaryClient(Host& host, const char* iniPath, wsock::SocketsLayer& sockets,
                     wsock::MessageWindow& window, const char* systemIniPath = "")
        : connection(host, iniPath, sockets, window, reader, systemIniPath),
          requests(host, connection),
          interpreter(host, connection, requests) {
        connection.DeliverLinesTo(interpreter);
    }
    DictionaryClient(const DictionaryClient&) = delete;
    DictionaryClient& operator=(const DictionaryClient&) = delete;

    ResponseReader reader;
    ConnectionManager connection;
    Requests requests;
    ResponseInterpreter interpreter;
};

}  // namespace lexidor
