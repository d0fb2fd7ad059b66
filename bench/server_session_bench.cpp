// The cost of one reply inside websterd, without sockets: DEFINE of found words (as served,
// their replies kept, and made afresh; served also by many threads at once, as the event loops
// do; and every headword once, shuffled, as the words of many people come, each new to the
// server, once what is built after loading is there) and of misspelled ones (spelling suggestions
// over every headword, made afresh, since typing errors seldom repeat), COMPLETE and ENDINGS, over
// the GCIDE database that Debian's dict-gcide installs; and the time to load it. Skipped when it is
// not there.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "server/databases/databases.h"
#include "server/webster/webster_session.h"

namespace {

std::unique_ptr<websterd::Databases> LoadGcide(
    size_t replyCacheBytes = websterd::Databases::kDefaultReplyCacheBytes) {
    std::string error;
    return websterd::Databases::Load({{"dictionary", "/usr/share/dictd/gcide"}}, error,
                                     replyCacheBytes);
}

const websterd::Databases* Gcide() {
    static const std::unique_ptr<websterd::Databases> databases = LoadGcide();
    return databases.get();
}

// The same with no replies kept, so that every reply is made afresh.
const websterd::Databases* GcideKeepingNoReplies() {
    static const std::unique_ptr<websterd::Databases> databases = LoadGcide(0);
    return databases.get();
}

// Words a reader looks up, and the same words mistyped (a letter swapped, dropped or added).
const std::vector<std::string> kFound = {"house", "apple",     "dictionary", "serendipity",
                                         "run",   "thesaurus", "quick",      "beautiful"};
const std::vector<std::string> kMisspelled = {"hosue", "aple",     "dictionery", "serendipty",
                                              "rnu",   "thesarus", "quikc",      "beutiful"};

void Reply(benchmark::State& state, const std::string& keyword,
           const std::vector<std::string>& words, const websterd::Databases* databases = Gcide()) {
    if (databases == nullptr) {
        state.SkipWithError("GCIDE is not installed");
        return;
    }
    websterd::WebsterSession session(*databases);
    std::string reply;
    size_t next = 0;
    for (auto _ : state) {
        reply.clear();
        session.HandleLine(keyword + " " + words[next++ % words.size()], reply);
        benchmark::DoNotOptimize(reply.data());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_DefineFound(benchmark::State& state) {
    Reply(state, "DEFINE", kFound);
}
void BM_DefineFoundAfresh(benchmark::State& state) {
    Reply(state, "DEFINE", kFound, GcideKeepingNoReplies());
}
// Every listed headword once, in an order of chance that is the same in every run.
std::vector<std::string> ShuffledHeadwords(const websterd::Databases& databases) {
    const websterd::Dictionary& dictionary = databases.At(0);
    std::vector<std::string> words;
    for (size_t word = 0; word < dictionary.WordCount(); ++word) {
        if (dictionary.IsListed(word)) {
            words.emplace_back(dictionary.Word(word));
        }
    }
    std::shuffle(words.begin(), words.end(), std::mt19937(2628));
    return words;
}

// A word not asked before: nearly every one misses the kept replies, as served, or none are
// kept at all.
void DefineDistinct(benchmark::State& state, const websterd::Databases* databases) {
    if (databases == nullptr) {
        state.SkipWithError("GCIDE is not installed");
        return;
    }
    databases->WaitUntilBuilt();
    static const std::vector<std::string> words = ShuffledHeadwords(*databases);
    // Taken on where the last run stopped, so that the runs that size the last do not ask its
    // words first.
    static size_t next = 0;
    websterd::WebsterSession session(*databases);
    std::string reply;
    for (auto _ : state) {
        reply.clear();
        session.HandleLine("DEFINE " + words[next++ % words.size()], reply);
        benchmark::DoNotOptimize(reply.data());
    }
    state.SetItemsProcessed(state.iterations());
}
void BM_DefineDistinct(benchmark::State& state) {
    DefineDistinct(state, Gcide());
}
void BM_DefineDistinctAfresh(benchmark::State& state) {
    DefineDistinct(state, GcideKeepingNoReplies());
}
void BM_DefineMisspelled(benchmark::State& state) {
    Reply(state, "DEFINE", kMisspelled, GcideKeepingNoReplies());
}
void BM_CompletePrefix(benchmark::State& state) {
    Reply(state, "COMPLETE", {"hou", "appl", "dictio", "seren"});
}
void BM_EndingsPrefix(benchmark::State& state) {
    Reply(state, "ENDINGS", {"hou", "appl", "dictio", "seren"});
}

// Headwords spread over the whole dictionary, as many as a busy server is asked for, so that
// the threads below look up many kept replies at once rather than the same few.
std::vector<std::string> SpreadHeadwords(const websterd::Databases& databases, size_t count) {
    const websterd::Dictionary& dictionary = *databases.Find("dictionary")->dictionaries.front();
    std::vector<std::string> words;
    const size_t step = dictionary.WordCount() / count;
    for (size_t word = 0; words.size() < count; word += step) {
        if (dictionary.IsListed(word)) {
            words.emplace_back(dictionary.Word(word));
        }
    }
    return words;
}

// Found words served from the kept replies by one thread per event loop: what one request costs
// each loop when all of them share the kept replies.
void BM_DefineFoundByThreads(benchmark::State& state) {
    const websterd::Databases* databases = Gcide();
    if (databases == nullptr) {
        state.SkipWithError("GCIDE is not installed");
        return;
    }
    static const std::vector<std::string> words = SpreadHeadwords(*databases, 400);
    websterd::WebsterSession session(*databases);
    std::string reply;
    // Threads start at different words, as connections do.
    size_t next = static_cast<size_t>(state.thread_index()) * 7919;
    for (auto _ : state) {
        reply.clear();
        session.HandleLine("DEFINE " + words[next++ % words.size()], reply);
        benchmark::DoNotOptimize(reply.data());
    }
    state.SetItemsProcessed(state.iterations());
}

// Until every request but a misspelled DEFINE can be answered: the spelling trie is still
// being built in the background, and waiting for it is left out.
void BM_Load(benchmark::State& state) {
    for (auto _ : state) {
        std::unique_ptr<websterd::Databases> databases = LoadGcide();
        if (databases == nullptr) {
            state.SkipWithError("GCIDE is not installed");
            return;
        }
        state.PauseTiming();
        databases.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_DefineFound);
BENCHMARK(BM_DefineFoundByThreads)->Threads(1)->Threads(4)->Threads(15)->UseRealTime();
BENCHMARK(BM_DefineFoundAfresh);
BENCHMARK(BM_DefineDistinct);
BENCHMARK(BM_DefineDistinctAfresh);
BENCHMARK(BM_DefineMisspelled);
BENCHMARK(BM_CompletePrefix);
BENCHMARK(BM_EndingsPrefix);
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
