// The client's round trip: Define through the requests and the connection manager, the read
// notifications through the poll watcher, every receive framed by the reader and interpreted,
// until the reply's end-of-response mark has been handled. The host only counts what it is
// told, so the figures are those of the client's own code and the sockets.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <deque>
#include <filesystem>
#include <string>

#include "bench/net_exchange.h"
#include "bench/quiet_host.h"
#include "net/dictionary_client.h"
#include "net/poll_watcher.h"
#include "net/wsock.h"
#include "settings/settings_file.h"
#include "tests/support/stand_in_server.h"

namespace lexidor::bench {
namespace {

class QueueWindow : public wsock::MessageWindow {
  public:
    void PostMessage(unsigned message, uintptr_t wParam, intptr_t lParam) override {
        queue.push_back({message, wParam, lParam});
    }
    struct Posted {
        unsigned message;
        uintptr_t wParam;
        intptr_t lParam;
    };
    std::deque<Posted> queue;
};

// A settings file naming the stand-in server, in a temporary folder of its own.
class BenchSettings {
  public:
    explicit BenchSettings(uint16_t port) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "lexidor-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            folder_ = pattern;
            path_ = (folder_ / "lexidor.ini").string();
            // Without the entry the path names no server, so the run stops at the connection.
            if (!AddServerEntry(path_.c_str(), "127.0.0.1", std::to_string(port).c_str())) {
                path_.clear();
            }
        }
    }
    ~BenchSettings() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    const char* Path() const { return path_.c_str(); }

  private:
    std::filesystem::path folder_;
    std::string path_;
};

// Sends the request and turns the loop until the whole reply has been handled.
bool RoundTrip(DictionaryClient& core, QuietHost& host, wsock::PollWatcher& watcher,
               QueueWindow& window, long piecesPerRoundTrip) {
    const long expected = host.piecesAppended + piecesPerRoundTrip;
    core.requests.Define();
    while (host.piecesAppended < expected || core.interpreter.responseState() != RS_HEADER) {
        if (!watcher.RunOnce(1000)) {
            return false;
        }
        while (!window.queue.empty()) {
            const QueueWindow::Posted posted = window.queue.front();
            window.queue.pop_front();
            core.connection.OnSocketEvent(posted.wParam, posted.lParam);
        }
    }
    return true;
}

// A sockets layer over a poll watcher, started for the lifetime of the object.
struct SocketsStarted {
    SocketsStarted() {
        wsock::WSADATA data;
        layer.WSAStartup(0x0101, &data);
    }
    ~SocketsStarted() { layer.WSACleanup(); }
    wsock::PollWatcher watcher;
    wsock::SocketsLayer layer{&watcher};
};

void BM_ClientRoundTrip(benchmark::State& state) {
    SocketsStarted sockets;
    test_support::StandInServer server;
    BenchSettings settings(server.Port());
    // The word box holds "cat" and no INDEX is checked, so Define sends the one DEFINE line.
    QuietHost host("cat", true);
    QueueWindow window;
    DictionaryClient core(host, settings.Path(), sockets.layer, window);

    const int textLines = static_cast<int>(state.range(0));
    const std::string reply = DefinitionReply(textLines);
    // Define writes the separator, and the reply one piece a text line.
    const long piecesPerRoundTrip = 1 + textLines;

    // The connection is opened outside the measured loop: it is made once per session.
    core.connection.OpenServer();
    if (core.connection.serverSocket() == -1) {
        state.SkipWithError("no connection to the stand-in server");
        return;
    }
    for (auto _ : state) {
        server.AnswerNextLine(test_support::Answer{reply});
        if (!RoundTrip(core, host, sockets.watcher, window, piecesPerRoundTrip)) {
            state.SkipWithError("the reply did not come");
            break;
        }
    }
    core.connection.DisconnectServer();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * reply.size()));
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_ClientRoundTrip)->Arg(kFewLines)->Arg(kTypicalLines)->Arg(kManyLines);

}  // namespace
}  // namespace lexidor::bench
