// The output pane's append: pieces held over one socket notification land with one edit and one
// caret move, and leave the pane exactly as the same pieces appended one by one leave it, for
// the transcript writer's edge-case texts.

#include "app/output_pane_writer.h"

#include <QByteArrayList>
#include <QPlainTextEdit>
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
