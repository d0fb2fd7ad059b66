// The bare exchange: the request written to a plain blocking loopback socket and the reply read
// in receives of 512 bytes until its end-of-response mark, with nothing done to the bytes. It
// is the floor that the client's round trip is measured against.

#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "bench/net_exchange.h"
#include "tests/support/stand_in_server.h"

namespace lexidor::bench {
namespace {

int ConnectLoopback(uint16_t port) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (s < 0 || ::connect(s, reinterpret_cast<::sockaddr*>(&address), sizeof address) != 0) {
        return -1;
    }
    return s;
}

void BM_BareExchange(benchmark::State& state) {
    test_support::StandInServer server;
    const std::string reply = DefinitionReply(static_cast<int>(state.range(0)));
    const int s = ConnectLoopback(server.Port());
    if (s < 0) {
        state.SkipWithError("no connection to the stand-in server");
        return;
    }
    const size_t requestLength = std::strlen(kRequest);
    char buffer[512];
    for (auto _ : state) {
        server.AnswerNextLine(test_support::Answer{reply});
        if (::send(s, kRequest, requestLength, MSG_NOSIGNAL) !=
            static_cast<ssize_t>(requestLength)) {
            state.SkipWithError("send failed");
            break;
        }
        for (bool ended = false; !ended;) {
            const ssize_t count = ::recv(s, buffer, sizeof buffer, 0);
            if (count <= 0) {
                state.SkipWithError("the reply did not come");
                break;
            }
            ended = std::memchr(buffer, 0x80, static_cast<size_t>(count)) != nullptr;
        }
    }
    ::close(s);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * reply.size()));
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_BareExchange)->Arg(kFewLines)->Arg(kTypicalLines)->Arg(kManyLines);

}  // namespace
}  // namespace lexidor::bench
