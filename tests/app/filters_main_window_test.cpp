// The two event filters in the real main window, against a stand-in server: Enter in the word
// box sends exactly one DEFINE, and a word clicked in the transcript lands in the word box
// without a byte on the wire, ready to be looked up next.

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextDocument>
#include <QWindow>
#include <memory>

#include "app/main_window.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/stand_in_server.h"

namespace lexidor {

using test_support::Reply;

// Without the INDEX request, the wire holds the lookups alone.
class FiltersInMainWindowTest : public test_support::ProgramOnStandInServer {
    Q_OBJECT

  public:
    FiltersInMainWindowTest() : ProgramOnStandInServer("noINDEX=1\n") {}

  private slots:
    void enterInWordBoxSendsOneDefine();
    void clickPicksWordAndSendsNothing();
    void pickedWordFromServerTextIsLookedUpNext();
    void bytesAbove127SurviveThePick();

  private:
    void TypeWordAndPressEnter(const QString& word);
    // Clicks the second character of the first place where text stands in the transcript.
    void ClickInTranscript(const QString& text);
    // Gives the program time to send anything more it would send.
    std::string ReceivedOnceSettled();
};

void FiltersInMainWindowTest::TypeWordAndPressEnter(const QString& word) {
    QComboBox* wordBox = program_->wordBox();
    wordBox->setFocus();
    wordBox->lineEdit()->clear();
    QTest::keyClicks(wordBox, word);
    // Enter comes the way the window system delivers it, shortcuts and all.
    QTest::keyClick(program_->window().windowHandle(), Qt::Key_Return);
}

void FiltersInMainWindowTest::ClickInTranscript(const QString& text) {
    QPlainTextEdit* pane = program_->outputPane();
    QTextCursor place = pane->document()->find(text);
    QVERIFY(!place.isNull());
    place.setPosition(place.selectionStart() + 1);
    const QPoint point = pane->cursorRect(place).center() + QPoint(1, 0);
    QTest::mouseClick(pane->viewport(), Qt::LeftButton, Qt::NoModifier, point);
}

std::string FiltersInMainWindowTest::ReceivedOnceSettled() {
    QTest::qWait(200);
    return server_->Received();
}

void FiltersInMainWindowTest::enterInWordBoxSendsOneDefine() {
    TypeWordAndPressEnter(QStringLiteral("word"));

    const std::string define = "DEFINE word\r\n";
    QVERIFY(server_->WaitForReceived(define.size()));
    QCOMPARE(ReceivedOnceSettled(), define);
    QCOMPARE(program_->wordBox()->currentText(), QStringLiteral("word"));
}

void FiltersInMainWindowTest::clickPicksWordAndSendsNothing() {
    test_support::AppendPiece(*program_, "the quick, brown fox\r\n");

    ClickInTranscript(QStringLiteral("quick"));

    QCOMPARE(program_->wordBox()->currentText(), QStringLiteral("quick"));
    ReceivedOnceSettled();
    QCOMPARE(server_->Accepted(), 0);
}

void FiltersInMainWindowTest::pickedWordFromServerTextIsLookedUpNext() {
    server_->AnswerNextLine({Reply({"DEFINITION 0", "A short gloss, with more."})});
    TypeWordAndPressEnter(QStringLiteral("word"));
    QTRY_VERIFY(test_support::Transcript(*program_).contains(QStringLiteral("gloss")));

    ClickInTranscript(QStringLiteral("gloss"));
    QCOMPARE(program_->wordBox()->currentText(), QStringLiteral("gloss"));
    QCOMPARE(ReceivedOnceSettled(), std::string("DEFINE word\r\n"));

    program_->wordBox()->setFocus();
    QTest::keyClick(program_->window().windowHandle(), Qt::Key_Return);
    const std::string both = "DEFINE word\r\nDEFINE gloss\r\n";
    QVERIFY(server_->WaitForReceived(both.size()));
    QCOMPARE(ReceivedOnceSettled(), both);
}

// Transcript bytes from 128 up (here from a settings value or a typed word, since reply text
// is 7-bit) are word characters, and the picked word goes out on the wire as it came in.
void FiltersInMainWindowTest::bytesAbove127SurviveThePick() {
    test_support::AppendPiece(*program_, "Trying caf\xc3\xa9-\xc2\xa9, then\r\n");

    ClickInTranscript(QStringLiteral("caf"));
    program_->wordBox()->setFocus();
    QTest::keyClick(program_->window().windowHandle(), Qt::Key_Return);

    const std::string define = "DEFINE caf\xc3\xa9-\xc2\xa9\r\n";
    QVERIFY(server_->WaitForReceived(define.size()));
    QCOMPARE(ReceivedOnceSettled(), define);
}

}  // namespace lexidor

QTEST_MAIN(lexidor::FiltersInMainWindowTest)
#include "filters_main_window_test.moc"
