// A server's reply on its way from the socket to the output pane, with the event loop running,
// on two roads in the same run: today's road, where each transcript piece is its own edit of
// the pane and each receive is followed by a repaint, and the program's, where the pieces of
// one receive land together and the window repaints at most once a frame. Both take the
// same receives of 512 bytes through the same reader and interpreter into the same program's
// pane; today's road reads them from a socket watched by a notifier of its own, outside the
// program's socket notification, so that nothing holds its pieces (and it skips the posted
// message, which only flatters it), and its pane keeps the layout of every line, as today's did.
//
// Prints, for a reply of 100,000 short lines (the most one reply may bring), the time per line on
// each road and their ratio (goal: the program's road at most 1/2.5 of today's), and the resident
// memory after a million transcript lines (ten such replies) on each road (goal: at most 0.8 times
// today's). Then, against a server that streams 1 MB/s without end: the resident memory over time,
// which stops growing at the bound on one reply, and how long a click on Quit posted during the
// stream takes to be handled (goal: within 200 ms). Last, against a host that never answers: how
// soon the window paints what is asked during the connect, which waits ten seconds (goal: within
// 100 ms).
//
// Every measurement runs in a fresh process of its own, so that one road's memory does not
// serve the next. Usage: app_reply_bench [RUNS]. Offscreen unless QT_QPA_PLATFORM says else.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/lexidor_program.h"
#include "app/main_window.h"
#include "app/transcript_layout_release.h"
#include "bench/paint_watch.h"
#include "bench/resident_memory.h"
#include "resources/resource_ids.h"
#include "tests/support/hostile_server.h"
#include "tests/support/loopback_socket.h"
#include "tests/support/stand_in_server.h"

extern char** environ;

namespace lexidor {
namespace {

using Clock = std::chrono::steady_clock;

// A reply of 100,000 lines: its header and the text lines behind it.
constexpr int kReplyLines = ReplyBounds::kMaxLines - 1;
constexpr int kRepliesForAMillion = 10;
constexpr const char* kLine =
    "1. A round fruit of a tree of the rose family, with firm white flesh.";

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string ReplyOfLines(int lines) {
    std::string reply = "DEFINITION 0\r\n";
    reply.reserve(static_cast<size_t>(lines) * 72 + 32);
    for (int i = 0; i < lines; ++i) {
        reply += kLine;
        reply += "\r\n";
    }
    reply += '\x80';
    return reply;
}

// The real program on a settings file naming one loopback server.
struct Program {
    explicit Program(uint16_t port) {
        const std::string ini = folder.filePath(QStringLiteral("lexidor.ini")).toStdString();
        std::ofstream(ini) << "[Lexidor]\nnServers=1\nserver0=127.0.0.1\nport0=" << port << "\n";
        StartupOptions options;
        options.iniPath = ini;
        program = StartLexidor(options);
        program->wordBox()->lineEdit()->setText(QStringLiteral("apple"));
        QApplication::processEvents();
    }
    ~Program() { program.reset(); }

    int Blocks() { return program->outputPane()->document()->blockCount(); }
    int Characters() { return program->outputPane()->document()->characterCount(); }
    bool ReplyDone(int blocksWanted) {
        return Blocks() >= blocksWanted && program->core().interpreter.responseState() == RS_HEADER;
    }
    // Runs the event loop until the pane holds blocksWanted blocks, the reply has ended and the
    // pane has been painted since its last text landed, looking every millisecond.
    void RunUntilShown(int blocksWanted) {
        int paintedCharacters = -1;
        const PaintWatch watch(*program->outputPane()->viewport(),
                               [&] { paintedCharacters = Characters(); });
        QEventLoop loop;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, &loop, [&] {
            if (ReplyDone(blocksWanted) && paintedCharacters == Characters()) {
                loop.quit();
            }
        });
        look.start(1);
        loop.exec();
    }

    QTemporaryDir folder;
    std::unique_ptr<LexidorProgram> program;
};

// Today's road: a socket of its own to the server, read 512 bytes per notification straight
// into the program's reader and interpreter, outside the program's socket notification, into a
// pane without the release of far layouts.
class OneByOneRoad {
  public:
    OneByOneRoad(Program& program, uint16_t port)
        : program_(program), socket_(test_support::ConnectLoopback(port)) {
        delete program.program->outputPane()->findChild<TranscriptLayoutRelease*>();
        notifier_ = std::make_unique<QSocketNotifier>(socket_, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Receive(); });
    }
    ~OneByOneRoad() {
        notifier_.reset();
        ::close(socket_);
    }
    void Request() { test_support::SendAll(socket_, "DEFINE apple\r\n", 14); }

  private:
    void Receive() {
        DictionaryClient& core = program_.program->core();
        core.reader.ReceiveAndTake(
            [this](char* buffer, int size) {
                return static_cast<int>(::read(socket_, buffer, static_cast<size_t>(size)));
            },
            core.interpreter);
    }

    Program& program_;
    const int socket_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

// One child: replies of kReplyLines lines on one road; prints the milliseconds of the first
// reply and the resident memory before and after all of them.
int ReplyChild(bool oneByOne, int replies) {
    test_support::StandInServer server;
    const std::string reply = ReplyOfLines(kReplyLines);
    Program program(server.Port());
    std::unique_ptr<OneByOneRoad> road;
    if (oneByOne) {
        road = std::make_unique<OneByOneRoad>(program, server.Port());
    }
    const double residentBefore = ResidentMiB();
    double firstMilliseconds = 0;
    for (int i = 0; i < replies; ++i) {
        const int blocksWanted = program.Blocks() + kReplyLines;
        const Clock::time_point start = Clock::now();
        if (oneByOne) {
            server.AnswerNextLine({reply});
            road->Request();
        } else {
            server.AnswerNextLine({});  // the INDEX request
            server.AnswerNextLine({reply});
            program.program->defineButton()->click();
        }
        program.RunUntilShown(blocksWanted);
        if (i == 0) {
            firstMilliseconds = MillisecondsSince(start);
        }
    }
    std::printf("%.3f %.1f %.1f\n", firstMilliseconds, residentBefore, ResidentMiB());
    return 0;
}

// One child: the program against an endless stream of 1 MB/s. Prints the resident memory every
// half second for samples half seconds, one per line.
int StreamChild(int samples) {
    test_support::StreamingServer server(1024 * 1024);
    Program program(server.Port());
    program.program->defineButton()->click();
    for (int i = 0; i < samples; ++i) {
        QEventLoop loop;
        QTimer::singleShot(500, &loop, &QEventLoop::quit);
        loop.exec();
        std::printf("%.1f %.1f\n", (i + 1) * 0.5, ResidentMiB());
    }
    return 0;
}

// One child: a click on Quit posted two seconds into the stream; prints the milliseconds until
// the window has gone.
int QuitChild() {
    test_support::StreamingServer server(1024 * 1024);
    Program program(server.Port());
    program.program->defineButton()->click();
    QEventLoop settle;
    QTimer::singleShot(2000, &settle, &QEventLoop::quit);
    settle.exec();

    QPushButton* quit = program.program->window().button(IDC_QUIT);
    const QPointF centre = QRectF(quit->rect()).center();
    const QPointF global = quit->mapToGlobal(centre);
    const Clock::time_point start = Clock::now();
    QApplication::postEvent(quit, new QMouseEvent(QEvent::MouseButtonPress, centre, global,
                                                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QApplication::postEvent(quit, new QMouseEvent(QEvent::MouseButtonRelease, centre, global,
                                                  Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    while (!program.program->QuitRequested() && MillisecondsSince(start) < 10'000) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    std::printf("%.3f\n", program.program->QuitRequested() ? MillisecondsSince(start) : -1.0);
    return 0;
}

// One child: a connect to a host that never answers, and every 250 ms during it a repaint
// asked for; prints the milliseconds from each request to its paint, one per line.
int UnreachableChild() {
    test_support::FullAcceptQueue silent;
    Program program(silent.Port());
    QWidget& window = program.program->window();
    std::vector<double> latencies;
    Clock::time_point asked;
    bool waiting = false;
    const PaintWatch watch(window, [&] {
        if (waiting) {
            latencies.push_back(MillisecondsSince(asked));
            waiting = false;
        }
    });
    QTimer ask;
    QObject::connect(&ask, &QTimer::timeout, [&] {
        asked = Clock::now();
        waiting = true;
        window.update();
    });
    ask.start(250);
    program.program->defineButton()->click();  // returns when both attempts have timed out
    for (const double latency : latencies) {
        std::printf("%.3f\n", latency);
    }
    return 0;
}

int Child(int argc, char** argv) {
    QApplication application(argc, argv);
    const std::string what = argv[2];
    if (what == "reply") {
        return ReplyChild(std::string(argv[3]) == "one-by-one", std::atoi(argv[4]));
    }
    if (what == "stream") {
        return StreamChild(std::atoi(argv[3]));
    }
    if (what == "unreachable") {
        return UnreachableChild();
    }
    return QuitChild();
}

// Runs this program again as a child with arguments and gives back what it printed.
std::string RunChild(const char* self, std::vector<std::string> arguments) {
    int output[2];
    if (pipe(output) != 0) {
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    arguments.insert(arguments.begin(), {self, "--child"});
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    std::string printed;
    if (spawned == 0) {
        char buffer[256];
        ssize_t count = 0;
        while ((count = read(output[0], buffer, sizeof buffer)) > 0) {
            printed.append(buffer, static_cast<size_t>(count));
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            printed.clear();
        }
    }
    close(output[0]);
    return printed;
}

struct ReplyFigures {
    double milliseconds = -1;
    double residentBefore = 0;
    double residentAfter = 0;
};

ReplyFigures RunReply(const char* self, const char* road, int replies) {
    ReplyFigures figures;
    const std::string printed = RunChild(self, {"reply", road, std::to_string(replies)});
    std::sscanf(printed.c_str(), "%lf %lf %lf", &figures.milliseconds, &figures.residentBefore,
                &figures.residentAfter);
    return figures;
}

// What a child printed, one line each, without the line ends.
std::vector<std::string> LinesOf(const std::string& printed) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < printed.size()) {
        const std::size_t end = std::min(printed.find('\n', from), printed.size());
        lines.push_back(printed.substr(from, end - from));
        from = end + 1;
    }
    return lines;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int Driver(const char* self, int runs) {
    std::vector<double> oneByOne;
    std::vector<double> batched;
    for (int run = 0; run < runs; ++run) {
        oneByOne.push_back(RunReply(self, "one-by-one", 1).milliseconds);
        batched.push_back(RunReply(self, "batched", 1).milliseconds);
        if (oneByOne.back() < 0 || batched.back() < 0) {
            std::fprintf(stderr, "a reply did not reach the pane\n");
            return 1;
        }
    }
    const double perLineToday = Median(oneByOne) * 1000.0 / kReplyLines;
    const double perLineBatched = Median(batched) * 1000.0 / kReplyLines;
    std::printf("a reply of %d lines from the socket to the pane, median of %d runs\n",
                kReplyLines + 1, runs);
    std::printf("  today's road, one edit a piece, one repaint a receive:   %7.2f us a line\n",
                perLineToday);
    std::printf("  the program's, one edit a receive, one repaint a frame: %7.2f us a line\n",
                perLineBatched);
    std::printf("  ratio: %.2f (goal at most 0.40)\n", perLineBatched / perLineToday);

    const ReplyFigures millionToday = RunReply(self, "one-by-one", kRepliesForAMillion);
    const ReplyFigures millionBatched = RunReply(self, "batched", kRepliesForAMillion);
    std::printf("resident memory after %d transcript lines\n", kReplyLines * kRepliesForAMillion);
    std::printf("  today's road:    %7.1f MiB (%.1f before the replies)\n",
                millionToday.residentAfter, millionToday.residentBefore);
    std::printf("  the program's:   %7.1f MiB (%.1f before the replies)\n",
                millionBatched.residentAfter, millionBatched.residentBefore);
    std::printf("  ratio: %.2f (goal at most 0.80)\n",
                millionBatched.residentAfter / millionToday.residentAfter);

    std::printf("against a server streaming 1 MB/s without end: resident memory\n");
    const std::string stream = RunChild(self, {"stream", "24"});
    for (const std::string& line : LinesOf(stream)) {
        double seconds = 0;
        double resident = 0;
        if (std::sscanf(line.c_str(), "%lf %lf", &seconds, &resident) == 2) {
            std::printf("  %5.1f s: %7.1f MiB\n", seconds, resident);
        }
    }
    std::vector<double> quits;
    for (int run = 0; run < runs; ++run) {
        quits.push_back(std::atof(RunChild(self, {"quit"}).c_str()));
    }
    std::printf(
        "  a click on Quit during the stream handled in %.1f ms, median of %d (goal at "
        "most 200)\n",
        Median(quits), runs);

    std::vector<double> paints;
    for (const std::string& line : LinesOf(RunChild(self, {"unreachable"}))) {
        paints.push_back(std::atof(line.c_str()));
    }
    if (paints.empty()) {
        std::fprintf(stderr, "no paint was asked for during the connect\n");
        return 1;
    }
    std::printf(
        "against a host that never answers: a repaint asked for every 250 ms of the connect "
        "painted within %.2f ms at the median, %.2f ms at the most, over %zu repaints (goal at "
        "most 100)\n",
        Median(paints), *std::max_element(paints.begin(), paints.end()), paints.size());
    return 0;
}

}  // namespace
}  // namespace lexidor

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc > 2 && std::string(argv[1]) == "--child") {
        return lexidor::Child(argc, argv);
    }
    return lexidor::Driver(argv[0], argc > 1 ? std::max(1, std::atoi(argv[1])) : 3);
}
