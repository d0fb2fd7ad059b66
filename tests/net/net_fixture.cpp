/*
 * Builds a started client for the connection tests, drives it, and supplies the transcript texts
 * they compare against. The poll watcher turns socket activity into messages queued by the window,
 * and the pump takes them off in order and passes them to the connection, which writes to the
 * recording host. Nothing is delivered unless a test pumps or calls the connection itself.
 */
#include "tests/net/net_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string_view>

#include "net/library_error_text.h"
#include "net/wsock.h"
#include "protocol/window_messages.h"

namespace lexidor::test_support {

// The layer keeps a pointer to the watcher, so the watcher must stay declared before it: built
// first, destroyed last.
SocketsStarted::SocketsStarted(std::chrono::milliseconds waitLimit, wsock::Resolver resolver)
    : layer(&watcher, waitLimit, std::move(resolver)) {
    wsock::WSADATA data;
    EXPECT_EQ(layer.WSAStartup(0x0101, &data), 0);
}

SocketsStarted::~SocketsStarted() {
    layer.WSACleanup();
}

intptr_t SelectParam(uint16_t event, uint16_t error) {
    // Event 1 with error 10053 (0x2745) gives 0x27450001.
    return wsock::MAKELONG(event, error);
}

// The core is handed the sockets layer and the window, so both must be declared before it;
// connection only refers into the core.
Client::Client(std::chrono::milliseconds waitLimit, wsock::Resolver resolver)
    : sockets(waitLimit, std::move(resolver)),
      core(host, settings.Path().c_str(), sockets.layer, window),
      connection(core.connection) {}

// A connection the test left open is closed while the sockets layer is still started.
Client::~Client() {
    connection.DisconnectServer();
}

bool Client::PumpUntil(const std::function<bool()>& done) {
    const auto deliver = [this](const PostedMessage& message) {
        // A failed ASSERT returns from this lambda alone: the test is marked failed, the message
        // is dropped and the pump goes on.
        ASSERT_EQ(message.message, WM_SOCKETEVENT);
        connection.OnSocketEvent(message.wParam, message.lParam);
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        sockets.watcher.RunOnce(20);
        // The condition is tested before each delivery, so messages behind the one that met it
        // stay queued for the next pump.
        while (!window.queue.empty() && !done()) {
            const PostedMessage message = window.queue.front();
            window.queue.pop_front();
            deliver(message);
        }
    }
    return done();
}

bool Client::PumpUntilTranscriptEndsWith(const std::string& text) {
    return PumpUntil([&] { return host.transcript.ends_with(text); });
}

std::string TryingLine(uint16_t port) {
    return "Trying webster server at address 127.0.0.1, port " + std::to_string(port) + " ...\r\n";
}

std::string ConnectedLine() {
    return "Connected to host 127.0.0.1\r\n";
}

std::string RefusedConnectReport() {
    return "Lexidor: could not connect to host 127.0.0.1\r\n"
           "\r\n (10061)\r\nThe attempt to connect was refused\r\n";
}

std::string RefusedPassLines() {
    return "Problem with server host 127.0.0.1\r\n"
           "webster server error: Connection refused\r\n";
}

std::string NoHostBlock() {
    return "\r\n**********\r\n"
           "Couldn't access a webster host.  Be sure to set at least one\r\n"
           "Webster address and port in the options dialog.  I have opted to\r\n"
           "use \"webster\" as the default service name for Lexidor\r\n"
           "if this causes problems please let me know. vantre\r\n";
}

std::string CloseLines(int errnoValue) {
    return std::string("Webster server error: ") + LibraryErrorText(errnoValue) +
           "\r\nWebster server connection closed.\r\n";
}

std::string MaskCloseErrorTexts(std::string transcript) {
    static constexpr std::string_view kLead = "Webster server error: ";
    // The match is case-sensitive, so the "webster server error: " of a refused pass keeps its
    // text.
    for (size_t at = transcript.find(kLead); at != std::string::npos;
         at = transcript.find(kLead, at + 1)) {
        const size_t textStart = at + kLead.size();
        const size_t lineEnd = transcript.find("\r\n", textStart);
        // An unfinished last line is left unmasked.
        if (lineEnd == std::string::npos) {
            break;
        }
        transcript.replace(textStart, lineEnd - textStart, "*");
    }
    return transcript;
}

}  // namespace lexidor::test_support
