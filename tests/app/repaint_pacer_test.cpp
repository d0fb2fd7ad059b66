// The window's repaints while receives keep coming: the ones within an interval of the last
// repaint are held back and come as one, the last receive's repaint always comes, and a
// repaint that no receive asked for is not held back; a request's own repaint waits for its
// reply's first receive, at most one interval.

#include "app/repaint_pacer.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTest>
#include <QWidget>
#include <chrono>
#include <memory>

namespace lexidor {
namespace {

// An interval no test lasts: whatever it holds back comes only when the pacer goes.
constexpr std::chrono::hours kEndlessInterval{1};

// A widget showing a number, which records the number it last painted.
class NumberView : public QWidget {
  public:
    int shown = 0;
    int painted = -1;
    int paints = 0;

    void Show(int number) {
        shown = number;
        update();
    }

  protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter(this).drawText(rect(), Qt::AlignCenter, QString::number(shown));
        painted = shown;
        ++paints;
    }
};

// A shown window holding the view, its first paint done.
struct ShownWindow {
    ShownWindow() : view(new NumberView) {
        view->setParent(&window);
        view->resize(80, 30);
        window.resize(120, 60);
        window.show();
    }
    bool Exposed() {
        if (!QTest::qWaitForWindowExposed(&window)) {
            return false;
        }
        return QTest::qWaitFor([&] { return view->paints > 0; });
    }
    // One receive that changes what the view shows, and the event loop's turn after it.
    void Receive(RepaintPacer& pacer, int number) {
        view->Show(number);
        pacer.PaceNextRepaint();
        QCoreApplication::processEvents();
    }

    QWidget window;
    NumberView* view;
};

}  // namespace

class RepaintPacerTest : public QObject {
    Q_OBJECT

  private slots:
    void receivesWithinTheIntervalRepaintOnce() {
        ShownWindow shown;
        QVERIFY(shown.Exposed());
        auto pacer = std::make_unique<RepaintPacer>(shown.window, kEndlessInterval);
        const int paintsBefore = shown.view->paints;
        for (int number = 1; number <= 10; ++number) {
            shown.Receive(*pacer, number);
        }
        // The first receive after a quiet time repaints at once; the rest wait.
        QCOMPARE(shown.view->paints, paintsBefore + 1);
        QCOMPARE(shown.view->painted, 1);

        pacer.reset();
        QTRY_COMPARE(shown.view->painted, 10);
        QCOMPARE(shown.view->paints, paintsBefore + 2);
    }

    void theLastReceivesRepaintComes() {
        ShownWindow shown;
        QVERIFY(shown.Exposed());
        RepaintPacer pacer(shown.window);
        for (int number = 1; number <= 50; ++number) {
            shown.Receive(pacer, number);
        }
        QTRY_COMPARE(shown.view->painted, 50);
        // And once the data has stopped, a later change repaints as before.
        shown.view->Show(51);
        QTRY_COMPARE(shown.view->painted, 51);
    }

    // A lookup repaints its separator line and its reply lands a moment later: that receive's
    // repaint goes at once too. Only the receives after it wait.
    void theFirstReceiveAfterARepaintOfTheWindowsOwnGoesAtOnce() {
        ShownWindow shown;
        QVERIFY(shown.Exposed());
        RepaintPacer pacer(shown.window, kEndlessInterval);
        shown.view->Show(1);
        QCoreApplication::processEvents();
        QCOMPARE(shown.view->painted, 1);
        shown.Receive(pacer, 2);
        QCOMPARE(shown.view->painted, 2);
        shown.Receive(pacer, 3);
        QCOMPARE(shown.view->painted, 2);
    }

    // A command that sends a request: what it wrote is painted with the reply's first
    // receive, in one repaint; the receives after that are paced as a stream.
    void aRequestsOwnRepaintWaitsForTheReply() {
        ShownWindow shown;
        QVERIFY(shown.Exposed());
        RepaintPacer pacer(shown.window, kEndlessInterval);
        const int paintsBefore = shown.view->paints;
        pacer.AwaitReply();
        shown.view->Show(1);  // the separator line
        QCoreApplication::processEvents();
        QCOMPARE(shown.view->paints, paintsBefore);
        shown.Receive(pacer, 2);
        QTRY_COMPARE(shown.view->painted, 2);
        QCOMPARE(shown.view->paints, paintsBefore + 1);
        shown.Receive(pacer, 3);
        QCOMPARE(shown.view->painted, 2);
    }

    // A reply that does not come within the interval: what the command wrote is painted then.
    void aRequestsOwnRepaintComesWithoutAReply() {
        ShownWindow shown;
        QVERIFY(shown.Exposed());
        RepaintPacer pacer(shown.window, std::chrono::milliseconds(1));
        pacer.AwaitReply();
        shown.view->Show(1);
        QTRY_COMPARE(shown.view->painted, 1);
        // It was the window's own repaint: the next receive goes at once.
        shown.Receive(pacer, 2);
        QCOMPARE(shown.view->painted, 2);
    }

    void aRepaintNoReceiveAskedForIsNotHeldBack() {
        ShownWindow shown;
        QVERIFY(shown.Exposed());
        RepaintPacer pacer(shown.window, kEndlessInterval);
        shown.Receive(pacer, 1);
        QCOMPARE(shown.view->painted, 1);
        shown.view->Show(2);
        QCoreApplication::processEvents();
        QCOMPARE(shown.view->painted, 2);
    }
};

}  // namespace lexidor

QTEST_MAIN(lexidor::RepaintPacerTest)
#include "repaint_pacer_test.moc"
