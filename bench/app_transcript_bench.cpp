// The cost of appending one transcript line when the output pane already holds 1k, 100k and 1M
// lines, through the same message the transcript writer sends: the handling alone, and with the
// events that the append leaves behind (layout, scroll bars, painting) handled in each
// iteration. The goal is a flat cost: the largest within 1.5 times the smallest. The resident
// memory of the whole process is reported beside it, and the share that filling the pane took. Runs
// offscreen unless QT_QPA_PLATFORM says otherwise.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "app/lexidor_program.h"
#include "bench/resident_memory.h"
#include "protocol/window_messages.h"

namespace lexidor {
namespace {

constexpr const char* kLine =
    "1. A round fruit of a tree of the rose family, with firm white flesh.\r\n";

// One program at a time, filled once for each pane size; the benchmark's repeated runs for the
// same size reuse it.
struct FilledProgram {
    explicit FilledProgram(int lines) : lines(lines) {
        const std::string ini = folder.filePath(QStringLiteral("lexidor.ini")).toStdString();
        std::ofstream(ini) << "[Lexidor]\nnServers=1\nserver0=127.0.0.1\nport0=2628\n";
        StartupOptions options;
        options.iniPath = ini;
        program = StartLexidor(options);
        QApplication::processEvents();
        residentBefore = ResidentMiB();
        for (int i = 0; i < lines; ++i) {
            Append();
        }
        QApplication::processEvents();
        residentAfter = ResidentMiB();
    }

    void Append() { program->SendMessage(WM_APPENDTEXT, 0, reinterpret_cast<intptr_t>(kLine)); }

    const int lines;
    QTemporaryDir folder;
    std::unique_ptr<LexidorProgram> program;
    double residentBefore = 0;
    double residentAfter = 0;
};

// The program of the size last asked for. Its widgets need the QApplication, so main lets it go
// before the application ends.
std::unique_ptr<FilledProgram> currentProgram;

FilledProgram& ProgramWithLines(int lines) {
    if (currentProgram == nullptr || currentProgram->lines != lines) {
        currentProgram.reset();
        currentProgram = std::make_unique<FilledProgram>(lines);
    }
    return *currentProgram;
}

// The message's handling alone: the piece into the document and the caret after it.
void BM_AppendOneLine(benchmark::State& state) {
    FilledProgram& filled = ProgramWithLines(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        filled.Append();
    }
    QApplication::processEvents();
    state.counters["resident_MiB"] = ResidentMiB();
    state.counters["filling_MiB"] = filled.residentAfter - filled.residentBefore;
}

// With what the append leaves for the event loop: layout, scroll bars and the repaint of the
// pane, as the user sees each line arrive.
void BM_AppendOneLineAndRepaint(benchmark::State& state) {
    FilledProgram& filled = ProgramWithLines(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        filled.Append();
        QApplication::processEvents();
    }
}

// A fixed, small number of iterations, so that each size stays the size it is named for.
void PaneSizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(1'000)->Arg(100'000)->Arg(1'000'000)->Iterations(2'000)->Repetitions(3);
}
BENCHMARK(BM_AppendOneLine)->Apply(PaneSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppendOneLineAndRepaint)->Apply(PaneSizes)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lexidor

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    lexidor::currentProgram.reset();
    benchmark::Shutdown();
    return 0;
}
