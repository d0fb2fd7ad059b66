// The release of far line layouts in the output pane: blocks far above the end give up their
// layouts, and a pane that released them shows, scrolls and hits exactly as one that kept every
// layout, wherever the reader looks and whether lines wrap or run on.

#include "app/transcript_layout_release.h"

#include <QImage>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <utility>

#include "app/output_pane_writer.h"

// Whether a block holds a layout can only be asked of the document's own records: asking the
// block for its layout makes one.
#include <private/qtextdocument_p.h>

namespace lexidor {
namespace {

constexpr int kEarlierLines = 20;
// A reply that reaches far above the end of the pane's kept layouts.
constexpr int kReplyLines = 3 * TranscriptLayoutRelease::kLaidOutBlocksKept;
// Lines per batch, about what one receive brings.
constexpr int kLinesPerBatch = 7;

// Every third line is long enough to wrap in a pane of the fixture's width.
QByteArray SenseLine(int number) {
    QByteArray line = "sense " + QByteArray::number(number);
    if (number % 3 == 0) {
        line += ": " + QByteArray(160, 'w');
    }
    return line + "\r\n";
}

// A shown pane a few lines high, filled through the writer as the program fills its own:
// earlier lines, then a reply far taller than the pane, a batch at a time.
struct FilledPane {
    enum class Layouts { kReleased, kKept };

    FilledPane(Layouts layouts, QPlainTextEdit::LineWrapMode wrap) : writer(pane) {
        if (layouts == Layouts::kReleased) {
            new TranscriptLayoutRelease(pane);
        }
        pane.setLineWrapMode(wrap);
        pane.setCursorWidth(0);  // whichever pane has the focus, the two paint alike
        pane.resize(300, 160);
        pane.show();
    }

    void Fill() {
        for (int line = 0; line < kEarlierLines; ++line) {
            writer.Append("earlier\r\n");
        }
        writer.Append("----------\r\n");
        for (int line = 0; line < kReplyLines; line += kLinesPerBatch) {
            writer.Hold();
            for (int sense = line; sense < std::min(line + kLinesPerBatch, kReplyLines); ++sense) {
                writer.Append(SenseLine(sense).constData());
            }
            writer.Land();
        }
    }

    bool HoldsALayout(int blockNumber) const {
        const QTextBlock block = pane.document()->findBlockByNumber(blockNumber);
        const QTextDocumentPrivate& blocks = *QTextDocumentPrivate::get(pane.document());
        return blocks.blockMap().fragment(block.fragmentIndex())->layout != nullptr;
    }

    QPlainTextEdit pane;
    OutputPaneWriter writer;
};

enum class Look { kAtTheEnd, kAtTheReplysStart, kAtTheFirstLine, kInTheMiddle };

// Scrolls as a reader would; the writer leaves the view at the reply's start.
void LookAt(QPlainTextEdit& pane, Look look) {
    QScrollBar& bar = *pane.verticalScrollBar();
    switch (look) {
        case Look::kAtTheReplysStart:
            break;
        case Look::kAtTheEnd:
            bar.setValue(bar.maximum());
            break;
        case Look::kAtTheFirstLine:
            bar.setValue(0);
            break;
        case Look::kInTheMiddle:
            bar.setValue(bar.maximum() / 2);
            break;
    }
}

// What the reader sees and reaches: the painted view, the scroll ranges, where clicks land and
// where positions show.
struct View {
    QImage painted;
    int verticalValue = 0;
    int verticalMaximum = 0;
    int horizontalMaximum = 0;
    QList<int> positionsUnderPoints;
    QList<QRect> rectsOfPositions;

    bool operator==(const View&) const = default;
};

View ViewOf(QPlainTextEdit& pane) {
    View view;
    view.painted = pane.viewport()->grab().toImage();
    view.verticalValue = pane.verticalScrollBar()->value();
    view.verticalMaximum = pane.verticalScrollBar()->maximum();
    view.horizontalMaximum = pane.horizontalScrollBar()->maximum();
    for (int y = 0; y < pane.viewport()->height(); y += 7) {
        view.positionsUnderPoints.append(pane.cursorForPosition(QPoint(40, y)).position());
    }
    const int top = pane.cursorForPosition(QPoint(0, 0)).position();
    for (int offset = 0; offset < 400; offset += 37) {
        QTextCursor at(pane.document());
        at.setPosition(std::min(top + offset, pane.document()->characterCount() - 1));
        view.rectsOfPositions.append(pane.cursorRect(at));
    }
    return view;
}

}  // namespace

class TranscriptLayoutReleaseTest : public QObject {
    Q_OBJECT

  private slots:
    void blocksFarAboveTheEndGiveUpTheirLayouts() {
        FilledPane released(FilledPane::Layouts::kReleased, QPlainTextEdit::NoWrap);
        FilledPane kept(FilledPane::Layouts::kKept, QPlainTextEdit::NoWrap);
        QVERIFY(QTest::qWaitForWindowExposed(&released.pane));
        QVERIFY(QTest::qWaitForWindowExposed(&kept.pane));
        released.Fill();
        kept.Fill();

        const int last = released.pane.document()->blockCount() - 1;
        const int farBlock = last - TranscriptLayoutRelease::kLaidOutBlocksKept - 100;
        QVERIFY(kept.HoldsALayout(farBlock));  // Qt keeps the layout of each line that came near
        QVERIFY(!released.HoldsALayout(farBlock));
        QVERIFY(!released.HoldsALayout(kEarlierLines / 2));
        QVERIFY(released.HoldsALayout(last - 10));
        QCOMPARE(released.pane.document()->lineCount(), kept.pane.document()->lineCount());
    }

    // The program never takes text away; should it go all the same, the text that comes after
    // gives up its far layouts as before.
    void textThatComesAfterAClearGivesUpItsFarLayoutsToo() {
        FilledPane released(FilledPane::Layouts::kReleased, QPlainTextEdit::NoWrap);
        QVERIFY(QTest::qWaitForWindowExposed(&released.pane));
        released.Fill();
        released.pane.clear();
        released.Fill();
        QVERIFY(!released.HoldsALayout(kEarlierLines / 2));
        QVERIFY(!released.HoldsALayout(kReplyLines / 2));
    }

    // A new width makes Qt give every block a layout again, an empty one until it is shown.
    void farBlocksGiveUpTheLayoutsThatANewWidthBrought() {
        FilledPane released(FilledPane::Layouts::kReleased, QPlainTextEdit::NoWrap);
        QVERIFY(QTest::qWaitForWindowExposed(&released.pane));
        released.Fill();
        released.pane.resize(released.pane.width() + 40, released.pane.height());
        QTRY_VERIFY(!released.HoldsALayout(kEarlierLines / 2));
        QVERIFY(!released.HoldsALayout(kReplyLines / 2));
        QVERIFY(released.HoldsALayout(released.pane.document()->blockCount() - 10));
    }

    void aPaneThatReleasedLayoutsShowsAsOneThatKeptThem_data() {
        QTest::addColumn<QPlainTextEdit::LineWrapMode>("wrap");
        QTest::addColumn<Look>("look");
        const std::pair<const char*, QPlainTextEdit::LineWrapMode> wraps[] = {
            {"lines run on", QPlainTextEdit::NoWrap}, {"lines wrap", QPlainTextEdit::WidgetWidth}};
        const std::pair<const char*, Look> looks[] = {
            {"at the reply's start, far above the end", Look::kAtTheReplysStart},
            {"at the end", Look::kAtTheEnd},
            {"back at the first line", Look::kAtTheFirstLine},
            {"in the middle", Look::kInTheMiddle}};
        for (const auto& [wrapName, wrap] : wraps) {
            for (const auto& [lookName, look] : looks) {
                QTest::addRow("%s, %s", wrapName, lookName) << wrap << look;
            }
        }
    }
    void aPaneThatReleasedLayoutsShowsAsOneThatKeptThem() {
        QFETCH(QPlainTextEdit::LineWrapMode, wrap);
        QFETCH(Look, look);
        FilledPane released(FilledPane::Layouts::kReleased, wrap);
        FilledPane kept(FilledPane::Layouts::kKept, wrap);
        QVERIFY(QTest::qWaitForWindowExposed(&released.pane));
        QVERIFY(QTest::qWaitForWindowExposed(&kept.pane));
        released.Fill();
        kept.Fill();

        LookAt(released.pane, look);
        LookAt(kept.pane, look);
        const View shown = ViewOf(released.pane);
        QVERIFY(shown == ViewOf(kept.pane));
        // Later text lands alike too, wherever the view stood.
        released.writer.Append("Webster server connection closed.\r\n");
        kept.writer.Append("Webster server connection closed.\r\n");
        QVERIFY(ViewOf(released.pane) == ViewOf(kept.pane));
    }
};

}  // namespace lexidor

QTEST_MAIN(lexidor::TranscriptLayoutReleaseTest)
#include "transcript_layout_release_test.moc"
