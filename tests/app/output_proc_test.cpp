// The word picker in front of a plain output pane: which releases pick, what lands in the word
// box, and that the pane and its parents still get every event once.

#include "app/filters/output_proc.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QVBoxLayout>
#include <memory>

#include "app/filters/lone_carriage_return_mark.h"
#include "tests/app/event_counter.h"

namespace lexidor {

class OutputProcTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void clickPicksWordIntoWordBox_data();
    void clickPicksWordIntoWordBox();
    void onlyLeftButtonReleasePicks();
    void clickInsideSelectionPicksAfterPaneHandledIt();
    void releaseKeyPicks_data();
    void releaseKeyPicks();
    void keyPressAlonePicksNothing();
    void dragPicksWordAtSelectionStart_data();
    void dragPicksWordAtSelectionStart();
    void equalWordLeavesCaretAndSelection();
    void longerWordBoxTextIsReplaced();
    void keyReleaseReachesParentOnce();
    void pickCausingPaneEventsDoesNotPickAgain();
    void destroyedFilterPicksNothing();

  private:
    // Writes the transcript the way the main window appends it: pieces ended by CR LF.
    void SetTranscript(const QString& text);
    int Position(int line, int column) const;
    void PutCaret(int line, int column);
    void ClickAt(int line, int column, Qt::MouseButton button = Qt::LeftButton);
    QPoint PointOf(int line, int column) const;

    std::unique_ptr<QWidget> window_;
    QPlainTextEdit* pane_ = nullptr;
    QComboBox* wordBox_ = nullptr;
    std::unique_ptr<OutputProc> outputProc_;
};

void OutputProcTest::init() {
    window_ = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window_.get());
    wordBox_ = new QComboBox;
    wordBox_->setEditable(true);
    pane_ = new QPlainTextEdit;
    pane_->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(wordBox_);
    layout->addWidget(pane_);
    window_->resize(640, 320);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    outputProc_ = std::make_unique<OutputProc>(*pane_, *wordBox_);
    wordBox_->setEditText(QStringLiteral("before"));
    pane_->setFocus();
}

void OutputProcTest::cleanup() {
    outputProc_.reset();
    window_.reset();
}

void OutputProcTest::SetTranscript(const QString& text) {
    QTextCursor end(pane_->document());
    end.movePosition(QTextCursor::End);
    end.insertText(text);
}

int OutputProcTest::Position(int line, int column) const {
    return pane_->document()->findBlockByNumber(line).position() + column;
}

void OutputProcTest::PutCaret(int line, int column) {
    QTextCursor caret(pane_->document());
    caret.setPosition(Position(line, column));
    pane_->setTextCursor(caret);
}

// A point just right of the caret place before the character at (line, column), so that a
// press there puts the caret right before that character.
QPoint OutputProcTest::PointOf(int line, int column) const {
    QTextCursor place(pane_->document());
    place.setPosition(Position(line, column));
    return pane_->cursorRect(place).center() + QPoint(1, 0);
}

void OutputProcTest::ClickAt(int line, int column, Qt::MouseButton button) {
    QTest::mouseClick(pane_->viewport(), button, Qt::NoModifier, PointOf(line, column));
}

void OutputProcTest::clickPicksWordIntoWordBox_data() {
    QTest::addColumn<QString>("transcript");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("wordBox");

    const QString two = QStringLiteral("see apple, pear.\r\n(note) it's here\r\n");
    QTest::newRow("comma stripped") << two << 0 << 6 << "apple";
    QTest::newRow("full stop at line end kept") << two << 0 << 12 << "pear.";
    QTest::newRow("second line, leading paren kept") << two << 1 << 2 << "(note";
    QTest::newRow("inner apostrophe kept") << two << 1 << 7 << "it's";
    QTest::newRow("on a blank: unchanged") << two << 0 << 3 << "before";
    QTest::newRow("on the apostrophe: unchanged") << two << 1 << 9 << "before";
    QTest::newRow("tab joins two runs")
        << QStringLiteral("x one\ttwo y\r\n") << 0 << 2 << "one\ttwo";
    QTest::newRow("codes 128 to 255 are word characters")
        << QString::fromLatin1("caf\xe9 \xa9\x80z\xff, end\r\n") << 0 << 6
        << QString::fromLatin1("\xa9\x80z\xff");
    const QString withNul = QStringLiteral("x ab") + QChar(0) + QStringLiteral("cd y\r\n");
    QTest::newRow("a NUL is a word character") << withNul << 0 << 5 << withNul.mid(2, 5);
    QTest::newRow("beyond Latin-1 is a word character")
        << QStringLiteral("the \u0100\u4e2dword: ok\r\n") << 0 << 5
        << QStringLiteral("\u0100\u4e2dword");
    // The pane shows a lone CR as a mark; the picker reads it as the CR it stands for, white
    // space that is not a blank.
    const QString loneCr =
        QStringLiteral("x a") + kLoneCarriageReturnMark + QStringLiteral("b y\r\n");
    QTest::newRow("a lone CR does not separate words") << loneCr << 0 << 2 << "a\rb";
    QTest::newRow("on a lone CR: unchanged") << loneCr << 0 << 3 << "before";
}

void OutputProcTest::clickPicksWordIntoWordBox() {
    QFETCH(QString, transcript);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QString, wordBox);

    SetTranscript(transcript);
    ClickAt(line, column);

    QCOMPARE(pane_->textCursor().position(), Position(line, column));
    QCOMPARE(wordBox_->currentText(), wordBox);
}

void OutputProcTest::onlyLeftButtonReleasePicks() {
    SetTranscript(QStringLiteral("alpha beta\r\n"));

    QTest::mousePress(pane_->viewport(), Qt::LeftButton, Qt::NoModifier, PointOf(0, 7));
    QCOMPARE(wordBox_->currentText(), QStringLiteral("before"));
    QTest::mouseRelease(pane_->viewport(), Qt::LeftButton, Qt::NoModifier, PointOf(0, 7));
    QCOMPARE(wordBox_->currentText(), QStringLiteral("beta"));

    ClickAt(0, 1, Qt::RightButton);
    ClickAt(0, 1, Qt::MiddleButton);
    QCOMPARE(wordBox_->currentText(), QStringLiteral("beta"));
}

// A press inside a selection may start dragging it, so the pane leaves the selection and only
// the release puts the caret where the click was: the pick must come after that.
void OutputProcTest::clickInsideSelectionPicksAfterPaneHandledIt() {
    SetTranscript(QStringLiteral("alpha beta\r\n"));
    QTextCursor whole(pane_->document());
    whole.setPosition(Position(0, 0));
    whole.setPosition(Position(0, 10), QTextCursor::KeepAnchor);
    pane_->setTextCursor(whole);

    ClickAt(0, 7);

    QVERIFY(!pane_->textCursor().hasSelection());
    QCOMPARE(wordBox_->currentText(), QStringLiteral("beta"));
}

void OutputProcTest::releaseKeyPicks_data() {
    QTest::addColumn<QString>("transcript");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("wordBox");

    // Every key below leaves the caret in a word, so a key that picked when it should not would
    // show in the word box. Up and Down keep the caret's place on screen, which in a
    // proportional font need not be its column, so they start well inside a word.
    const QString two = QStringLiteral("alpha beta\r\ngamma delta\r\n");
    QTest::newRow("Right") << two << 0 << 7 << int(Qt::Key_Right) << "beta";
    QTest::newRow("Left") << two << 0 << 7 << int(Qt::Key_Left) << "beta";
    QTest::newRow("Down") << two << 0 << 2 << int(Qt::Key_Down) << "gamma";
    QTest::newRow("Up") << two << 1 << 2 << int(Qt::Key_Up) << "alpha";
    QTest::newRow("Home") << two << 0 << 7 << int(Qt::Key_Home) << "before";
    QTest::newRow("End") << two << 0 << 7 << int(Qt::Key_End) << "before";
    QTest::newRow("PageUp") << two << 1 << 7 << int(Qt::Key_PageUp) << "before";
    QTest::newRow("PageDown") << two << 0 << 7 << int(Qt::Key_PageDown) << "before";
    QTest::newRow("letter") << two << 0 << 7 << int(Qt::Key_X) << "before";

    QTest::newRow("after a trailing blank: emptied")
        << QStringLiteral("word \r\n") << 0 << 4 << int(Qt::Key_Right) << "";

    // The line buffer: offsets up to 1022 are picked from, and 1023 characters are seen.
    const QString longLine = QString(1100, QLatin1Char('x')) + QStringLiteral("\r\n");
    QTest::newRow("long line, offset 1022")
        << longLine << 0 << 1021 << int(Qt::Key_Right) << QString(1023, QLatin1Char('x'));
    QTest::newRow("long line, offset 1023")
        << longLine << 0 << 1022 << int(Qt::Key_Right) << "before";
}

void OutputProcTest::releaseKeyPicks() {
    QFETCH(QString, transcript);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(int, key);
    QFETCH(QString, wordBox);

    SetTranscript(transcript);
    PutCaret(line, column);
    QTest::keyClick(pane_, static_cast<Qt::Key>(key));

    QCOMPARE(wordBox_->currentText(), wordBox);
}

void OutputProcTest::keyPressAlonePicksNothing() {
    SetTranscript(QStringLiteral("alpha beta\r\n"));
    PutCaret(0, 1);

    QTest::keyPress(pane_, Qt::Key_Right);
    QCOMPARE(pane_->textCursor().position(), Position(0, 2));
    QCOMPARE(wordBox_->currentText(), QStringLiteral("before"));

    QTest::keyRelease(pane_, Qt::Key_Right);
    QCOMPARE(wordBox_->currentText(), QStringLiteral("alpha"));
}

void OutputProcTest::dragPicksWordAtSelectionStart_data() {
    QTest::addColumn<int>("fromLine");
    QTest::addColumn<int>("fromColumn");
    QTest::addColumn<int>("toLine");
    QTest::addColumn<int>("toColumn");
    QTest::addColumn<QString>("wordBox");

    // Forwards, the caret ends in "delta", but the selection starts in "alpha".
    QTest::newRow("forwards") << 0 << 1 << 1 << 8 << "alpha";
    QTest::newRow("backwards") << 1 << 8 << 0 << 1 << "alpha";
    QTest::newRow("starting on a blank") << 0 << 5 << 1 << 8 << "before";
}

void OutputProcTest::dragPicksWordAtSelectionStart() {
    QFETCH(int, fromLine);
    QFETCH(int, fromColumn);
    QFETCH(int, toLine);
    QFETCH(int, toColumn);
    QFETCH(QString, wordBox);

    SetTranscript(QStringLiteral("alpha beta\r\ngamma delta\r\n"));
    QWidget* viewport = pane_->viewport();
    const QPoint from = PointOf(fromLine, fromColumn);
    const QPoint to = PointOf(toLine, toColumn);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(viewport, (from + to) / 2);
    QTest::mouseMove(viewport, to);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to);

    const QTextCursor selection = pane_->textCursor();
    QCOMPARE(selection.selectionStart(),
             std::min(Position(fromLine, fromColumn), Position(toLine, toColumn)));
    QCOMPARE(selection.selectionEnd(),
             std::max(Position(fromLine, fromColumn), Position(toLine, toColumn)));
    QCOMPARE(wordBox_->currentText(), wordBox);
}

void OutputProcTest::equalWordLeavesCaretAndSelection() {
    SetTranscript(QStringLiteral("alpha beta\r\n"));
    QLineEdit* field = wordBox_->lineEdit();
    wordBox_->setEditText(QStringLiteral("beta"));
    field->setSelection(3, -2);  // "et", the caret at its start
    QSignalSpy edited(wordBox_, &QComboBox::editTextChanged);

    ClickAt(0, 7);

    QCOMPARE(field->text(), QStringLiteral("beta"));
    QCOMPARE(field->selectionStart(), 1);
    QCOMPARE(field->selectedText(), QStringLiteral("et"));
    QCOMPARE(field->cursorPosition(), 1);
    QCOMPARE(edited.count(), 0);

    // Case counts: "Beta" is another word.
    wordBox_->setEditText(QStringLiteral("Beta"));
    ClickAt(0, 7);
    QCOMPARE(field->text(), QStringLiteral("beta"));
}

// A word box whose text merely begins with the word still gets the word.
void OutputProcTest::longerWordBoxTextIsReplaced() {
    const QString word(1023, QLatin1Char('w'));
    SetTranscript(word + QStringLiteral("\r\n"));
    wordBox_->setEditText(word + QStringLiteral("s"));

    ClickAt(0, 3);

    QCOMPARE(wordBox_->currentText(), word);
}

// The pane ignores key releases, so the window gets them; the filter must not hand them on a
// second time after the pane's own delivery.
void OutputProcTest::keyReleaseReachesParentOnce() {
    SetTranscript(QStringLiteral("alpha beta\r\n"));
    PutCaret(0, 1);
    test_support::EventCounter counter(QEvent::KeyRelease);
    window_->installEventFilter(&counter);

    QTest::keyClick(pane_, Qt::Key_Right);
    QTest::keyClick(pane_, Qt::Key_Home);

    QCOMPARE(counter.count, 2);
    QCOMPARE(wordBox_->currentText(), QStringLiteral("alpha"));
}

// While a pick runs, events that reach the pane are only passed on: here the word box's
// change moves the pane's caret and releases an arrow key in it, which must not pick "beta"
// over the word being picked.
void OutputProcTest::pickCausingPaneEventsDoesNotPickAgain() {
    SetTranscript(QStringLiteral("alpha beta\r\n"));
    int nested = 0;
    connect(wordBox_, &QComboBox::editTextChanged, this, [&] {
        if (nested++ == 0) {
            PutCaret(0, 7);
            QTest::keyRelease(pane_, Qt::Key_Right);
        }
    });

    ClickAt(0, 2);

    QCOMPARE(nested, 1);
    QCOMPARE(wordBox_->currentText(), QStringLiteral("alpha"));

    // The pick has ended: the next release picks again.
    QTest::keyClick(pane_, Qt::Key_Right);
    QCOMPARE(wordBox_->currentText(), QStringLiteral("beta"));
}

void OutputProcTest::destroyedFilterPicksNothing() {
    SetTranscript(QStringLiteral("alpha beta\r\n"));
    outputProc_.reset();

    ClickAt(0, 7);
    QTest::keyClick(pane_, Qt::Key_Right);

    QCOMPARE(pane_->textCursor().position(), Position(0, 8));
    QCOMPARE(wordBox_->currentText(), QStringLiteral("before"));
}

}  // namespace lexidor

QTEST_MAIN(lexidor::OutputProcTest)
#include "output_proc_test.moc"
