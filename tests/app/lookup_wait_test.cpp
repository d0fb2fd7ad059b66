// The program while a host-name lookup never answers, and while a pass over many servers that
// each refuse at once goes on: the window keeps painting, and Quit is acted on at once, without
// the rest of the pass and without waiting for the lookup, which outlives the program.

#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <vector>

#include "app/main_window.h"
#include "resources/resource_ids.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/stand_in_resolver.h"
#include "tests/support/stand_in_server.h"

namespace lexidor::test_support {
namespace {

const QString kTrying = QStringLiteral("Trying webster server");

void ClickQuit(LexidorProgram& program) {
    QTest::mouseClick(program.window().button(IDC_QUIT), Qt::LeftButton);
}

}  // namespace

class LookupWaitTest : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() {
        program_.reset();
        settings_.reset();
    }

    void windowPaintsAndQuitIsImmediateWhileALookupNeverAnswers() {
        std::atomic<int> lookups = 0;
        PaintWatch paints;
        int paintsWhenAsked = -1;
        UnansweringResolver resolver([&] {
            // On the lookup's thread: the rest happens on the window's, while the lookup hangs.
            if (lookups++ == 0) {
                QMetaObject::invokeMethod(
                    &program_->window(),
                    [&] {
                        paintsWhenAsked = paints.count;
                        program_->window().update();
                    },
                    Qt::QueuedConnection);
            }
        });
        // Once the window has painted during the lookup, the user presses Quit.
        paints.onPaint = [&] {
            if (paintsWhenAsked >= 0) {
                paints.onPaint = nullptr;
                QTimer::singleShot(0, [&] { ClickQuit(*program_); });
            }
        };

        settings_ = std::make_unique<SettingsFile>();
        settings_->WriteServers({{"silent.example", "2627"}});
        StartupOptions options;
        options.iniPath = settings_->Path();
        options.resolver = wsock::Resolver{resolver.LookUpHost(), {}};
        program_ = StartLexidor(std::move(options));
        QVERIFY(program_->ReadyForMessageLoop());
        program_->window().installEventFilter(&paints);

        program_->host().SetWordBoxText("apple");
        const auto start = std::chrono::steady_clock::now();
        QTest::mouseClick(program_->window().button(IDC_DEFINE), Qt::LeftButton);
        const auto took = std::chrono::steady_clock::now() - start;

        QVERIFY(paints.count > paintsWhenAsked && paintsWhenAsked >= 0);
        QVERIFY(program_->QuitRequested());
        QVERIFY(!program_->window().isVisible());
        QVERIFY(took < std::chrono::seconds(5));  // the lookup's bound is 10 s
        // The DEFINE behind the INDEX starts no second lookup once the program is ending.
        QCOMPARE(lookups.load(), 1);

        // The lookup is let go only once the program is gone; it touches nothing of it.
        program_.reset();
        resolver.LetGo();
        resolver.WaitUntilEveryLookupHasEnded();
    }

    void quitIsActedOnBetweenTheAttemptsOfALongPass() {
        RefusingPort refusing;
        const std::vector<SettingsFile::Entry> entries(
            20'000, SettingsFile::Entry{"127.0.0.1", std::to_string(refusing.Port())});
        settings_ = std::make_unique<SettingsFile>();
        settings_->WriteServers(entries);
        StartupOptions options;
        options.iniPath = settings_->Path();
        program_ = StartLexidor(std::move(options));
        QVERIFY(program_->ReadyForMessageLoop());

        // The user's Quit comes as soon as the window gets its turn.
        QTimer::singleShot(0, [&] { ClickQuit(*program_); });
        program_->host().SetWordBoxText("apple");
        QTest::mouseClick(program_->window().button(IDC_DEFINE), Qt::LeftButton);

        QVERIFY(program_->QuitRequested());
        QVERIFY(!program_->window().isVisible());
        // One attempt for the INDEX request, during which Quit came, and one for the DEFINE,
        // which ends without trying further.
        QCOMPARE(Transcript(*program_).count(kTrying), 2);
    }

  private:
    // Counts the paints of the object it watches and runs onPaint after each.
    class PaintWatch : public QObject {
      public:
        int count = 0;
        std::function<void()> onPaint;

      protected:
        bool eventFilter(QObject* /*watched*/, QEvent* event) override {
            if (event->type() == QEvent::Paint) {
                ++count;
                if (onPaint) {
                    onPaint();
                }
            }
            return false;
        }
    };

    std::unique_ptr<SettingsFile> settings_;
    std::unique_ptr<LexidorProgram> program_;
};

}  // namespace lexidor::test_support

QTEST_MAIN(lexidor::test_support::LookupWaitTest)
#include "lookup_wait_test.moc"
