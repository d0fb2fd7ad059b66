// The most a pattern can cost websterd, against what a found DEFINE costs, over the GCIDE
// database that Debian's dict-gcide installs (skipped when it is not there).
//
// A search over pattern shapes: every sequence of up to four pieces from a small dictionary of
// pieces (wildcards, common and absent letters, a blank), and long shapes an attacker would try
// (a run of a thousand stars, alternations of stars and letters, question marks past the
// longest headword). Each is timed as a whole DEFINE on a session with no replies kept, so
// that every repetition pays for the search. The worst shapes are printed, then the worst one
// and a found DEFINE (as served, its reply kept) run as benchmarks side by side.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "server/databases/databases.h"
#include "server/webster/webster_session.h"

namespace {

constexpr const char* kGcide = "/usr/share/dictd/gcide";
constexpr size_t kLongestShape = 4;
const std::vector<std::string> kPieces = {"*", "?", "e", "a", "s", "|", "ab", " "};
const std::vector<std::string> kFound = {"house", "apple",     "dictionary", "serendipity",
                                         "run",   "thesaurus", "quick",      "beautiful"};

std::string Repeated(const std::string& piece, size_t times) {
    std::string text;
    for (size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

std::vector<std::string> Shapes() {
    std::vector<std::string> shapes;
    std::vector<std::string> lastLength = {""};
    for (size_t length = 1; length <= kLongestShape; ++length) {
        std::vector<std::string> longer;
        for (const std::string& shape : lastLength) {
            for (const std::string& piece : kPieces) {
                longer.push_back(shape + piece);
            }
        }
        shapes.insert(shapes.end(), longer.begin(), longer.end());
        lastLength = std::move(longer);
    }
    // The request line holds at most 1024 bytes, "DEFINE " included.
    constexpr size_t kRoom = websterd::WebsterSession::kMaxRequestLength - 7;
    for (const std::string piece : {"*", "*?", "?*", "*a", "*e*", "*|", "a*", "*ab", "?"}) {
        shapes.push_back(Repeated(piece, kRoom / piece.size()));
    }
    shapes.push_back(Repeated("?", 256));
    shapes.push_back(Repeated("*?", 128) + "|");
    shapes.push_back(Repeated("*a", 100) + "*");
    shapes.push_back(Repeated("*e", 12) + "*");
    return shapes;
}

std::unique_ptr<websterd::Databases> LoadGcide(size_t replyCacheBytes) {
    std::string error;
    return websterd::Databases::Load({{"dictionary", kGcide}}, error, replyCacheBytes);
}

// Nanoseconds for one reply to the request, the least of a few tries.
double ReplyNanoseconds(websterd::WebsterSession& session, const std::string& request, int tries) {
    double best = 1e18;
    std::string reply;
    for (int i = 0; i < tries; ++i) {
        reply.clear();
        const auto start = std::chrono::steady_clock::now();
        session.HandleLine(request, reply);
        const auto stop = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::nano>(stop - start).count());
    }
    return best;
}

struct Costed {
    double nanoseconds;
    std::string pattern;
};

// Every shape, costliest first.
std::vector<Costed> SearchShapes(const websterd::Databases& uncached) {
    websterd::WebsterSession session(uncached);
    std::vector<Costed> costs;
    for (const std::string& shape : Shapes()) {
        costs.push_back({ReplyNanoseconds(session, "DEFINE " + shape, 3), shape});
    }
    std::sort(costs.begin(), costs.end(),
              [](const Costed& a, const Costed& b) { return a.nanoseconds > b.nanoseconds; });
    return costs;
}

std::string Shown(const std::string& pattern) {
    return pattern.size() <= 40
               ? pattern
               : pattern.substr(0, 24) + "... (" + std::to_string(pattern.size()) + " bytes)";
}

void Define(benchmark::State& state, const websterd::Databases* databases,
            const std::vector<std::string>& words) {
    websterd::WebsterSession session(*databases);
    std::string reply;
    size_t next = 0;
    for (auto _ : state) {
        reply.clear();
        session.HandleLine("DEFINE " + words[next++ % words.size()], reply);
        benchmark::DoNotOptimize(reply.data());
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const std::unique_ptr<websterd::Databases> uncached = LoadGcide(0);
    const std::unique_ptr<websterd::Databases> served =
        LoadGcide(websterd::Databases::kDefaultReplyCacheBytes);
    if (!uncached || !served) {
        std::fprintf(stderr, "GCIDE is not installed: nothing measured\n");
        return 0;
    }
    websterd::WebsterSession warmUp(*uncached);
    std::string reply;
    warmUp.HandleLine("DEFINE hosue", reply);  // waits for the spelling trie

    const std::vector<Costed> costs = SearchShapes(*uncached);
    websterd::WebsterSession foundSession(*served);
    double found = 1e18;
    for (const std::string& word : kFound) {
        found = std::min(found, ReplyNanoseconds(foundSession, "DEFINE " + word, 50));
    }
    std::printf("%zu pattern shapes; a found DEFINE: %.2f us. The costliest:\n", costs.size(),
                found / 1000);
    for (size_t i = 0; i < 8 && i < costs.size(); ++i) {
        std::printf("  %8.2f us  %5.1fx  DEFINE %s\n", costs[i].nanoseconds / 1000,
                    costs[i].nanoseconds / found, Shown(costs[i].pattern).c_str());
    }
    std::fflush(stdout);

    benchmark::RegisterBenchmark("BM_DefineFound", Define, served.get(), kFound);
    benchmark::RegisterBenchmark("BM_DefineWorstPattern", Define, uncached.get(),
                                 std::vector<std::string>{costs.front().pattern})
        ->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
