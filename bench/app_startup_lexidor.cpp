// The program's own start-up for the start-up comparison: what main and WINMAIN do up to the
// message loop, on the settings file named by the first argument. It prints the monotonic
// clock, in nanoseconds, once the main window is exposed, and ends.

#include <QApplication>
#include <QTest>
#include <cstdio>
#include <ctime>

#include "app/lexidor_program.h"
#include "app/main_window.h"
#include "resources/icons.h"
#include "resources/resource_ids.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        return 2;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lexidor"));
    QApplication::setWindowIcon(lexidor::LoadIcon(lexidor::IDI_PROGRAM));
    lexidor::StartupOptions options;
    options.iniPath = argv[1];
    std::unique_ptr<lexidor::LexidorProgram> program = lexidor::StartLexidor(options);
    if (!program->ReadyForMessageLoop() || !QTest::qWaitForWindowExposed(&program->window())) {
        return 1;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec);
    return 0;
}
