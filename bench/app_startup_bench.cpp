// The program's start-up to its window shown, beside a bare Qt program's one empty window, in
// the same run: both from nothing to a window exposed on the screen, and both torn down again
// outside the timing. The goal: the program within 1.5 times the bare window.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <chrono>
#include <fstream>
#include <memory>

#include "app/lexidor_program.h"
#include "app/main_window.h"

namespace lexidor {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_BareWindowShown(benchmark::State& state) {
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        auto window = std::make_unique<QWidget>();
        window->resize(528, 360);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) {
            state.SkipWithError("the window was never exposed");
        }
        state.SetIterationTime(SecondsSince(start));
        window.reset();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_BareWindowShown)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LexidorStartUpWindowShown(benchmark::State& state) {
    QTemporaryDir folder;
    const std::string ini = folder.filePath(QStringLiteral("lexidor.ini")).toStdString();
    std::ofstream(ini) << "[Lexidor]\nnServers=1\nserver0=127.0.0.1\nport0=2628\n";
    StartupOptions options;
    options.iniPath = ini;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        std::unique_ptr<LexidorProgram> program = StartLexidor(options);
        if (!QTest::qWaitForWindowExposed(&program->window())) {
            state.SkipWithError("the window was never exposed");
        }
        state.SetIterationTime(SecondsSince(start));
        program.reset();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_LexidorStartUpWindowShown)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lexidor
