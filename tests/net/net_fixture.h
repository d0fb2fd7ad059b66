#pragma once

// What the tests of the connection share: a sockets layer of their own started over a
// PollWatcher, a window that queues the posted socket messages, a settings file in a fresh
// scratch folder, a whole client core over a recording host, and a pump that turns the poll
// loop and hands each queued notification to the connection until a condition holds.
//
// This header stays free of the sockets layer's names and codes (net/wsock.h), so that a test
// may use the system's socket calls beside it.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "net/dictionary_client.h"
#include "net/poll_watcher.h"
#include "net/socket_watcher.h"
#include "net/sockets_layer.h"
#include "tests/support/recording_host.h"
#include "tests/support/settings_file_fixture.h"

namespace lexidor::test_support {

struct PostedMessage {
    unsigned message;
    uintptr_t wParam;
    intptr_t lParam;
};

class QueuedMessageWindow : public wsock::MessageWindow {
  public:
    void PostMessage(unsigned message, uintptr_t wParam, intptr_t lParam) override {
        queue.push_back(PostedMessage{message, wParam, lParam});
    }
    std::deque<PostedMessage> queue;
};

// A sockets layer of its own over a PollWatcher, started for the lifetime of the object.
class SocketsStarted {
  public:
    explicit SocketsStarted(std::chrono::milliseconds waitLimit = wsock::SocketsLayer::kWaitLimit,
                            wsock::Resolver resolver = {});
    ~SocketsStarted();
    SocketsStarted(const SocketsStarted&) = delete;
    SocketsStarted& operator=(const SocketsStarted&) = delete;

    wsock::PollWatcher watcher;
    wsock::SocketsLayer layer;
};

// The lParam of a socket notification: the event in the low word, the error in the high.
intptr_t SelectParam(uint16_t event, uint16_t error);

// The client without its window: the core over a recording host, a settings file, a queue for
// the socket notifications and a started sockets layer, all of its own.
struct Client {
    // waitLimit: how long a connect, a send or a host lookup may wait; resolver: the lookups
    // behind the sockets layer (empty: the system's).
    explicit Client(std::chrono::milliseconds waitLimit = wsock::SocketsLayer::kWaitLimit,
                    wsock::Resolver resolver = {});
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Hands queued socket notifications to the connection manager until done() holds; false
    // when it does not within about five seconds.
    bool PumpUntil(const std::function<bool()>& done);
    // Until the transcript ends with text.
    bool PumpUntilTranscriptEndsWith(const std::string& text);

    SocketsStarted sockets;
    SettingsFile settings;
    RecordingHost host;
    QueuedMessageWindow window;
    DictionaryClient core;
    ConnectionManager& connection;
};

// The loopback address the stand-in server and the refusing ports use.
inline constexpr const char* kLoopback = "127.0.0.1";

// Transcript texts of the connection manager, for the loopback address.
std::string TryingLine(uint16_t port);
std::string ConnectedLine();
// What ConnectToHost writes for a refused connect.
std::string RefusedConnectReport();
// What the pass over the entries adds after a refused attempt.
std::string RefusedPassLines();
// The block that ends a search in which nothing could be reached.
std::string NoHostBlock();
// What CloseServer writes, for the C library's text of errnoValue.
std::string CloseLines(int errnoValue);
// Where errno at a close is whatever the last system call left, the text after each
// "Webster server error: " is replaced by "*", so that the rest can be compared exactly.
std::string MaskCloseErrorTexts(std::string transcript);
inline constexpr const char* kMaskedCloseLines =
    "Webster server error: *\r\nWebster server connection closed.\r\n";

}  // namespace lexidor::test_support
