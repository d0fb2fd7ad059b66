#pragma once

// Everything of the client that is not the window: the response reader and interpreter, the
// connection manager and the requests, wired to one host and one settings file. The desktop
// program owns one; tests build fresh ones.

#include "net/connection_manager.h"
#include "protocol/requests.h"
#include "protocol/response_interpreter.h"
#include "protocol/response_reader.h"

namespace lexidor {

struct DictionaryClient {
    DictionaryClient(Host& host, const char* iniPath, wsock::MessageWindow& window)
        : requests(host, connection),
          interpreter(host, connection, requests.requestSent),
          connection(host, iniPath, window, reader, interpreter) {}

    // The members refer to each other; each is only used after all are constructed.
    ResponseReader reader;
    Requests requests;
    ResponseInterpreter interpreter;
    ConnectionManager connection;
};

}  // namespace lexidor
