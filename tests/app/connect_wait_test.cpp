// The program while a connect waits on a host that never answers: the window keeps painting,
// a lookup asked for meanwhile waits for the attempt to end and never starts one of its own
// inside it, and Quit ends the wait at once.

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>

#include "app/main_window.h"
#include "resources/resource_ids.h"
#include "tests/app/event_counter.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/hostile_server.h"

namespace lexidor::test_support {
namespace {

const QString kTrying = QStringLiteral("Trying webster server");
const QString kTimedOut = QStringLiteral("Attempt to connect timed out");

}  // namespace

// One instance of this class serves both tests, so silent_ keeps its port throughout, while init
// makes a fresh settings file naming that port for each test.
class ConnectWaitTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        settings_ = std::make_unique<SettingsFile>();
        settings_->Write(OneServer(silent_.Port()));
    }
    // The program goes before the settings file it was started on.
    void cleanup() {
        program_.reset();
        settings_.reset();
    }

    void windowPaintsAndALookupWaitsForTheAttempt() {
        // The limit of 600 ms leaves room for both timers below, at 150 and 300 ms, to fire within
        // the first attempt.
        Start(std::chrono::milliseconds(600));
        EventCounter paints(QEvent::Paint);
        program_->window().installEventFilter(&paints);
        int paintsAsked = -1;
        int attemptsWhileWaiting = -1;
        // The timers are set before the click because the click returns only when the attempts
        // have ended; they fire from inside that wait.
        QTimer::singleShot(150, [&] {
            paintsAsked = paints.count;
            program_->window().update();
        });
        QTimer::singleShot(300, [&] {
            // A failed check here leaves only the lambda, but attemptsWhileWaiting then stays at
            // -1 and the comparison after the click fails too.
            QVERIFY(paints.count > paintsAsked);
            QTest::mouseClick(program_->window().button(IDC_DEFINE), Qt::LeftButton);
            attemptsWhileWaiting = int(Transcript(*program_).count(kTrying));
        });
        program_->host().SetWordBoxText("apple");
        QTest::mouseClick(program_->window().button(IDC_DEFINE), Qt::LeftButton);

        // The first Define's two attempts, then the second Define's two, one after the other.
        QCOMPARE(attemptsWhileWaiting, 1);
        const QString transcript = Transcript(*program_);
        QCOMPARE(transcript.count(kTrying), 4);
        QCOMPARE(transcript.count(kTimedOut), 4);
        // Each round finds the next "Trying" and the timeout after it, and requires that a further
        // "Trying" comes only past that timeout. Searching on from the timeout moves to the next
        // pair.
        qsizetype from = 0;
        for (int attempt = 0; attempt < 4; ++attempt) {
            const qsizetype trying = transcript.indexOf(kTrying, from);
            const qsizetype timedOut = transcript.indexOf(kTimedOut, trying);
            QVERIFY(trying >= 0 && timedOut > trying);
            QVERIFY(transcript.indexOf(kTrying, trying + 1) == -1 ||
                    transcript.indexOf(kTrying, trying + 1) > timedOut);
            from = timedOut;
        }
    }

    void quitEndsTheWaitAtOnce() {
        // The limit is twice the 5 seconds allowed below, so a Quit that merely let the attempt
        // run out would fail the test.
        Start(std::chrono::seconds(10));
        QTimer::singleShot(
            200, [&] { QTest::mouseClick(program_->window().button(IDC_QUIT), Qt::LeftButton); });
        program_->host().SetWordBoxText("apple");
        const auto start = std::chrono::steady_clock::now();
        QTest::mouseClick(program_->window().button(IDC_DEFINE), Qt::LeftButton);
        QVERIFY(program_->QuitRequested());
        QVERIFY(std::chrono::steady_clock::now() - start < std::chrono::seconds(5));
        QVERIFY(!program_->window().isVisible());
    }

  private:
    void Start(std::chrono::milliseconds waitLimit) {
        StartupOptions options;
        options.iniPath = settings_->Path();
        options.socketWaitLimit = waitLimit;
        program_ = StartLexidor(std::move(options));
        QVERIFY(program_->ReadyForMessageLoop());
    }

    // Declared first and so destroyed last, after the program that connects to it.
    FullAcceptQueue silent_;
    std::unique_ptr<SettingsFile> settings_;
    std::unique_ptr<LexidorProgram> program_;
};

}  // namespace lexidor::test_support

QTEST_MAIN(lexidor::test_support::ConnectWaitTest)
#include "connect_wait_test.moc"
