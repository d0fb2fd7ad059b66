// From Enter in the word box to the definition painted in the transcript: the program beside a
// bare Qt client (bench/bare_lookup_client.h) that sends the same two request lines to the same
// server and paints what arrives. Both run in this one process, offscreen unless
// QT_QPA_PLATFORM says else, over one loopback stand-in server that answers INDEX with nothing
// and DEFINE with a definition of twelve lines, as websterd does; their lookups alternate, each
// on a connection already open.
//
// Prints the median and the 90th percentile of each, in milliseconds, and their ratio (goal:
// the program within 2 times the bare client). Usage: app_lookup_paint_bench [LOOKUPS].

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/lexidor_program.h"
#include "app/main_window.h"
#include "bench/bare_lookup_client.h"
#include "bench/paint_watch.h"
#include "tests/support/stand_in_server.h"

namespace lexidor {
namespace {

using Clock = std::chrono::steady_clock;

// The reply of lookup n; its last line carries n, so that a paint can tell whose text it shows.
std::string Definition(int n) {
    const std::string last = "12. The last sense, of lookup " + std::to_string(n) + ".";
    return test_support::Reply({"DEFINITION 0", "apple", "ap\"ple, n.", "1. A round fruit.",
                                "2. The tree that bears it.", "3. Any of several like fruits.",
                                "4. Something of a round shape.", "5. A thing of worth.",
                                "6. An older sense.", "7. A sense in a craft.",
                                "8. A sense in a game.", "9. A sense of a place.", last});
}

// Whether the end of the transcript holds lookup n's last line.
bool ShowsLookup(const QPlainTextEdit& transcript, int n) {
    const QString wanted = QStringLiteral("of lookup %1.").arg(n);
    QTextBlock block = transcript.document()->lastBlock();
    for (int i = 0; i < 4 && block.isValid(); ++i, block = block.previous()) {
        if (block.text().endsWith(wanted)) {
            return true;
        }
    }
    return false;
}

// Presses Enter in field and runs the event loop until a paint of the transcript's viewport
// finds lookup n's text in it; the milliseconds from the key to that paint, or -1 when it did
// not come within five seconds.
double EnterToPaint(QWidget& field, QPlainTextEdit& transcript, int n) {
    QEventLoop loop;
    Clock::time_point painted{};
    const PaintWatch watch(*transcript.viewport(), [&] {
        if (painted == Clock::time_point{} && ShowsLookup(transcript, n)) {
            painted = Clock::now();
            loop.quit();
        }
    });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    const Clock::time_point start = Clock::now();
    QTest::keyClick(&field, Qt::Key_Return);
    if (painted == Clock::time_point{}) {
        loop.exec();
    }
    if (painted == Clock::time_point{}) {
        return -1;
    }
    return std::chrono::duration<double, std::milli>(painted - start).count();
}

double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(fraction * static_cast<double>(values.size() - 1))];
}

int Run(int lookups) {
    test_support::StandInServer server;
    QTemporaryDir folder;
    const std::string ini = folder.filePath(QStringLiteral("lexidor.ini")).toStdString();
    std::ofstream(ini) << "[Lexidor]\nnServers=1\nserver0=127.0.0.1\nport0=" << server.Port()
                       << "\n";
    StartupOptions options;
    options.iniPath = ini;
    std::unique_ptr<LexidorProgram> program = StartLexidor(options);
    program->wordBox()->lineEdit()->setText(QStringLiteral("apple"));
    BareLookupClient bare(server.Port());
    bare.word().setText(QStringLiteral("apple"));
    bare.show();
    if (!QTest::qWaitForWindowExposed(&program->window()) || !QTest::qWaitForWindowExposed(&bare) ||
        !bare.WaitForConnected()) {
        std::fprintf(stderr, "the windows or the bare client's connection did not come up\n");
        return 1;
    }

    std::vector<double> programTimes, bareTimes;
    // Lookup 0 of each opens the program's connection and warms both up; it is not counted.
    for (int n = 0; n <= lookups; ++n) {
        server.AnswerNextLine({});  // INDEX
        server.AnswerNextLine({Definition(2 * n)});
        const double programTime = EnterToPaint(*program->wordBox(), *program->outputPane(), 2 * n);
        server.AnswerNextLine({});
        server.AnswerNextLine({Definition(2 * n + 1)});
        const double bareTime = EnterToPaint(bare.word(), bare.transcript(), 2 * n + 1);
        if (programTime < 0 || bareTime < 0) {
            std::fprintf(stderr, "lookup %d was not painted within five seconds\n", n);
            return 1;
        }
        if (n > 0) {
            programTimes.push_back(programTime);
            bareTimes.push_back(bareTime);
        }
    }
    const double programMedian = Percentile(programTimes, 0.5);
    const double bareMedian = Percentile(bareTimes, 0.5);
    std::printf("Enter to the definition painted, %d lookups each, in ms\n", lookups);
    std::printf("%-12s %8s %8s\n", "", "median", "90th");
    std::printf("%-12s %8.2f %8.2f\n", "program", programMedian, Percentile(programTimes, 0.9));
    std::printf("%-12s %8.2f %8.2f\n", "bare Qt", bareMedian, Percentile(bareTimes, 0.9));
    std::printf("program / bare: %.2f (goal: at most 2)\n", programMedian / bareMedian);
    return 0;
}

}  // namespace
}  // namespace lexidor

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    const int lookups = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    return lexidor::Run(lookups);
}
