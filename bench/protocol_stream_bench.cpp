// Throughput of the response reader and the interpreter on realistic reply streams, beside a
// baseline that only finds the line feeds of the same bytes with memchr. Both see the bytes in
// receives of 512, as the connection delivers them; the host does nothing with what it is told.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "bench/quiet_host.h"
#include "protocol/response_interpreter.h"
#include "protocol/response_reader.h"
#include "tests/support/fixed_request_record.h"

namespace lexidor {
namespace {

class NullServerLink : public ServerLink {
  public:
    void CloseServer() override {}
    int SendRequest(const char*) override { return 1; }
};

constexpr char kMark = '\x80';

// A definition text line of about 60 bytes, CR LF included, that varies from line to line.
std::string DefinitionLine(int number) {
    static constexpr std::string_view kWords[] = {
        "a",      "cold",   "region", "of",   "the", "earth", "frozen",      "water",
        "having", "little", "warmth", "used", "as",  "ice",   "temperature", "low"};
    std::string line = "   ";
    for (int i = 0; line.size() < 56; ++i) {
        line += kWords[(number * 7 + i * 3) % std::size(kWords)];
        line += ' ';
    }
    line += "\r\n";
    return line;
}

// Definition replies with a few cross references each, then 20 text lines.
std::string DefinitionReplies() {
    std::string stream;
    for (int reply = 0; stream.size() < (1 << 20); ++reply) {
        stream += "DEFINITION 2\r\n1 frigid\r\n2 chilly\r\n";
        for (int line = 0; line < 20; ++line) {
            stream += DefinitionLine(reply * 20 + line);
        }
        stream += kMark;
    }
    return stream;
}

// Word lists of 40 candidates each.
std::string WordListReplies() {
    std::string stream;
    for (int reply = 0; stream.size() < (1 << 20); ++reply) {
        stream += "MATCHS\r\n";
        for (int word = 1; word <= 40; ++word) {
            stream += std::to_string(word) + " cold" + std::string(word % 9, 'e') + "r\r\n";
        }
        stream += kMark;
    }
    return stream;
}

enum StreamKind : int64_t { kDefinitionReplies, kWordLists };

const std::string& Stream(benchmark::State& state) {
    static const std::string definitions = DefinitionReplies();
    static const std::string wordLists = WordListReplies();
    return state.range(0) == kDefinitionReplies ? definitions : wordLists;
}

void ReportThroughput(benchmark::State& state, const std::string& stream) {
    const auto lines = static_cast<double>(std::count(stream.begin(), stream.end(), '\n'));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
    state.counters["lines"] = benchmark::Counter(static_cast<double>(state.iterations()) * lines,
                                                 benchmark::Counter::kIsRate);
    state.SetLabel(state.range(0) == kDefinitionReplies ? "definition replies" : "word lists");
}

// Calls take(bytes, count) for each receive of the stream.
template <typename Take>
void ForEachReceive(const std::string& stream, Take take) {
    for (size_t offset = 0; offset < stream.size(); offset += ResponseReader::kReceiveSize) {
        take(stream.data() + offset,
             std::min<size_t>(ResponseReader::kReceiveSize, stream.size() - offset));
    }
}

void BM_ReaderAndInterpreter(benchmark::State& state) {
    const std::string& stream = Stream(state);
    bench::QuietHost host;
    NullServerLink link;
    FixedRequestRecord requests;
    requests.sent = 1;
    ResponseReader reader;
    ResponseInterpreter interpreter(host, link, requests);
    for (auto _ : state) {
        ForEachReceive(stream, [&](const char* bytes, size_t count) {
            reader.ReceiveAndTake(
                [&](char* buffer, int) {
                    std::memcpy(buffer, bytes, count);
                    return static_cast<int>(count);
                },
                interpreter);
        });
    }
    ReportThroughput(state, stream);
}

// Only finds each line: the least that any framing of the same bytes has to do.
void BM_MemchrLineSplit(benchmark::State& state) {
    const std::string& stream = Stream(state);
    for (auto _ : state) {
        ForEachReceive(stream, [](const char* p, size_t count) {
            const char* const end = p + count;
            while ((p = static_cast<const char*>(std::memchr(p, '\n', end - p))) != nullptr) {
                benchmark::DoNotOptimize(p);
                ++p;
            }
        });
    }
    ReportThroughput(state, stream);
}

BENCHMARK(BM_ReaderAndInterpreter)->Arg(kDefinitionReplies)->Arg(kWordLists);
BENCHMARK(BM_MemchrLineSplit)->Arg(kDefinitionReplies)->Arg(kWordLists);

}  // namespace
}  // namespace lexidor

BENCHMARK_MAIN();
