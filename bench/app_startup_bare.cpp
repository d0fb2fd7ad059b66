// A bare Qt program for the start-up comparison: one empty window of the main window's size,
// or, given any argument, the same window with one line of text in it, which costs the first
// use of the font database. It prints the monotonic clock, in nanoseconds, once the window is
// exposed, and ends.

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWidget>
#include <cstdio>
#include <ctime>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.resize(528, 360);
    if (argc > 1) {
        new QLabel(QStringLiteral("Lexidor"), &window);
    }
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        return 1;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec);
    return 0;
}
