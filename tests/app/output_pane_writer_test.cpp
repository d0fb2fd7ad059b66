// The output pane's append: pieces held over one socket notification land with one edit and one
// caret move, and leave the pane exactly as the same pieces appended one by one leave it, for
// the transcript writer's edge-case texts.

#include "app/output_pane_writer.h"

#include <QByteArrayList>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <string>

#include "protocol/transcript.h"
#include "tests/support/recording_host.h"

namespace lexidor {
namespace {

// The pieces that the transcript writer makes of these texts, each written as one "%s" call.
QByteArrayList PiecesOf(std::initializer_list<std::string> texts) {
    RecordingHost host;
    for (const std::string& text : texts) {
        PrintOutput(host, "%s", text.c_str());
    }
    QByteArrayList pieces;
    for (const std::string& piece : host.pieces) {
        pieces.append(QByteArray::fromStdString(piece));
    }
    return pieces;
}

// A pane that already shows two lines, with the user's selection over part of the first.
struct PaneWithSelection {
    PaneWithSelection() : writer(pane) {
        pane.setLineWrapMode(QPlainTextEdit::NoWrap);
        writer.Append("earlier line\r\n");
        writer.Append("and half of a");
        QTextCursor selection(pane.document());
        selection.setPosition(2);
        selection.setPosition(7, QTextCursor::KeepAnchor);
        pane.setTextCursor(selection);
    }

    QPlainTextEdit pane;
    OutputPaneWriter writer;
};

struct PaneState {
    QString text;
    int blocks;
    int caret;
    bool selection;
};

PaneState StateOf(const QPlainTextEdit& pane) {
    return {pane.toPlainText(), pane.document()->blockCount(), pane.textCursor().position(),
            pane.textCursor().hasSelection()};
}

// A shown pane, a few lines high, that already holds more lines than it shows.
struct ShortPane {
    ShortPane() : writer(pane) {
        pane.setLineWrapMode(QPlainTextEdit::NoWrap);
        pane.resize(300, 160);
        pane.show();
        for (int line = 0; line < kEarlierLines; ++line) {
            writer.Append("earlier\r\n");
        }
    }

    void LandBatch(const QByteArrayList& pieces) {
        writer.Hold();
        for (const QByteArray& piece : pieces) {
            writer.Append(piece.constData());
        }
        writer.Land();
    }

    // The transcript's line at the top of the view; -1 while the view shows the end.
    int TopLine() const {
        const QRect caret = pane.cursorRect();
        if (caret.top() >= 0 && caret.bottom() <= pane.viewport()->height()) {
            return -1;
        }
        return pane.cursorForPosition(QPoint(0, 0)).blockNumber();
    }

    static constexpr int kEarlierLines = 30;
    QPlainTextEdit pane;
    OutputPaneWriter writer;
};

QByteArrayList Lines(const char* text, int count) {
    return QByteArrayList(count, QByteArray(text) + "\r\n");
}

using Batches = QList<QByteArrayList>;

}  // namespace

class OutputPaneWriterTest : public QObject {
    Q_OBJECT

  private slots:
    void heldPiecesLandAsOneByOne_data() {
        QTest::addColumn<QByteArrayList>("pieces");
        QTest::newRow("text without a line end, then a line") << PiecesOf({"abc", "def\n"});
        QTest::newRow("empty text") << PiecesOf({""});
        QTest::newRow("two bare line feeds") << PiecesOf({"a\nb\n"});
        QTest::newRow("CR LF, then text") << PiecesOf({"a\r\nb"});
        QTest::newRow("a line feed alone") << PiecesOf({"\n"});
        QTest::newRow("two line feeds in a row") << PiecesOf({"a\n\nb"});
        QTest::newRow("the five-line block's start") << PiecesOf({"\r\n**********\r\n"});
        QTest::newRow("lone CRs inside their lines") << PiecesOf({"a\rb\n", "x\r\r\n"});
        QTest::newRow("a CR ending one call, a LF starting the next")
            << PiecesOf({"ends with CR\r", "\nb"});
        QTest::newRow("a CR ending one piece, a LF starting the next, sent as they are")
            << QByteArrayList{"a\r", "\nb\r\n"};
        QTest::newRow("a UTF-8 sequence split over two calls") << PiecesOf({"caf\xc3", "\xa9\n"});
        QTest::newRow("1022 characters ending in a bare line feed")
            << PiecesOf({std::string(1021, 'w') + "\n"});
        QTest::newRow("a reply's lines and the close behind them")
            << PiecesOf({"first\n", "second\n", "Webster server error: Success\n",
                         "Webster server connection closed.\n"});
    }

    // A lone CR stays inside its line, shown as a mark; only a CR LF (or a LF) breaks it, so
    // the pane has the transcript's lines.
    void aLoneCarriageReturnStaysInsideItsLine_data() {
        QTest::addColumn<QByteArrayList>("pieces");
        QTest::addColumn<QStringList>("lines");
        const QString mark(kLoneCarriageReturnMark);
        QTest::newRow("inside a line")
            << QByteArrayList{"a\rb\r\n"} << QStringList{"a" + mark + "b", ""};
        QTest::newRow("a call ending in CR, then a bare LF")
            << QByteArrayList{"abc\r", "\r\n", "b"} << QStringList{"abc" + mark, "b"};
        QTest::newRow("before a CR LF") << QByteArrayList{"x\r\r\n"} << QStringList{"x" + mark, ""};
    }
    void aLoneCarriageReturnStaysInsideItsLine() {
        QFETCH(QByteArrayList, pieces);
        QFETCH(QStringList, lines);
        PaneWithSelection pane;
        const int before = pane.pane.document()->blockCount();
        const QString start = pane.pane.toPlainText();
        for (const QByteArray& piece : pieces) {
            pane.writer.Append(piece.constData());
        }
        QCOMPARE(pane.pane.document()->blockCount(), before + int(lines.size()) - 1);
        QCOMPARE(pane.pane.toPlainText(), start + lines.join(u'\n'));
    }

    void heldPiecesLandAsOneByOne() {
        QFETCH(QByteArrayList, pieces);
        PaneWithSelection oneByOne;
        for (const QByteArray& piece : pieces) {
            oneByOne.writer.Append(piece.constData());
        }

        PaneWithSelection held;
        const PaneState before = StateOf(held.pane);
        QSignalSpy edits(held.pane.document(), &QTextDocument::contentsChange);
        held.writer.Hold();
        for (const QByteArray& piece : pieces) {
            held.writer.Append(piece.constData());
        }
        QCOMPARE(StateOf(held.pane).text, before.text);  // nothing lands while held
        QCOMPARE(edits.count(), 0);
        held.writer.Land();

        // One edit, or none for pieces that bring no text.
        QCOMPARE(edits.count(), StateOf(held.pane).text == before.text ? 0 : 1);
        const PaneState expected = StateOf(oneByOne.pane);
        const PaneState landed = StateOf(held.pane);
        QCOMPARE(landed.text, expected.text);
        QCOMPARE(landed.blocks, expected.blocks);
        QCOMPARE(landed.caret, expected.caret);
        QCOMPARE(landed.selection, expected.selection);
        QVERIFY(!landed.selection);
        QCOMPARE(landed.caret, int(landed.text.size()));
    }

    // Where the view stands once the batches have landed: at the end, as always, unless the
    // newest reply is taller than the pane; that one shows from its separator line.
    void theNewestReplyShowsFromItsStart_data() {
        QTest::addColumn<Batches>("batches");
        QTest::addColumn<int>("topLine");
        const int reply = ShortPane::kEarlierLines;  // the line of the first separator
        const QByteArrayList separator{"----------\r\n"};
        QTest::newRow("a reply that fits") << Batches{separator, Lines("sense", 3)} << -1;
        QTest::newRow("a long reply in one batch")
            << Batches{separator + Lines("sense", 40)} << reply;
        QTest::newRow("a long reply behind its separator's own batch")
            << Batches{separator, Lines("sense", 40)} << reply;
        QTest::newRow("a reply that outgrows the pane over several batches")
            << Batches{separator, Lines("sense", 3), Lines("sense", 3), Lines("sense", 30)}
            << reply;
        QTest::newRow("the close notice behind a long reply whose start is in view")
            << Batches{separator + Lines("sense", 40), {"Webster server connection closed.\r\n"}}
            << reply;
        QTest::newRow("a second long reply")
            << Batches{separator + Lines("first", 40), separator + Lines("second", 40)}
            << reply + 41;
        QTest::newRow("a short reply behind a long one")
            << Batches{separator + Lines("first", 40), separator + Lines("second", 2)} << -1;
        QTest::newRow("dashes that do not start a line")
            << Batches{{"a ", "----------\r\n"}, Lines("sense", 40)} << -1;
    }
    void theNewestReplyShowsFromItsStart() {
        QFETCH(Batches, batches);
        QFETCH(int, topLine);
        ShortPane pane;
        QVERIFY(QTest::qWaitForWindowExposed(&pane.pane));
        for (const QByteArrayList& batch : batches) {
            pane.LandBatch(batch);
        }
        QCOMPARE(pane.TopLine(), topLine);
        QCOMPARE(pane.pane.textCursor().position(), int(pane.pane.toPlainText().size()));
    }

    // Once the reader has scrolled on from the reply's start, later text brings the view to the
    // end again, where the reader can see it.
    void laterTextFollowsAReaderWhoScrolledOn() {
        ShortPane pane;
        QVERIFY(QTest::qWaitForWindowExposed(&pane.pane));
        pane.LandBatch(QByteArrayList{"----------\r\n"} + Lines("sense", 40));
        QCOMPARE(pane.TopLine(), ShortPane::kEarlierLines);
        QScrollBar& bar = *pane.pane.verticalScrollBar();
        bar.setValue(bar.value() + 20);
        pane.LandBatch({"Webster server connection closed.\r\n"});
        QCOMPARE(pane.TopLine(), -1);
    }

    void aHoldWithoutPiecesLeavesCaretAndSelection() {
        PaneWithSelection held;
        const PaneState before = StateOf(held.pane);
        QSignalSpy edits(held.pane.document(), &QTextDocument::contentsChange);
        held.writer.Hold();
        held.writer.Land();
        QCOMPARE(edits.count(), 0);
        const PaneState after = StateOf(held.pane);
        QCOMPARE(after.text, before.text);
        QCOMPARE(after.caret, before.caret);
        QVERIFY(after.selection);
    }

    void piecesAfterTheLandGoInAtOnce() {
        PaneWithSelection pane;
        pane.writer.Hold();
        pane.writer.Append(" held\r\n");
        pane.writer.Land();
        pane.writer.Append("at once");
        QCOMPARE(pane.pane.toPlainText(),
                 QStringLiteral("earlier line\nand half of a held\nat once"));
    }
};

}  // namespace lexidor

QTEST_MAIN(lexidor::OutputPaneWriterTest)
#include "output_pane_writer_test.moc"
