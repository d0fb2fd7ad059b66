// The main window's commands as the user gives them, against a stand-in server on loopback:
// Enter, Escape, the lookups, Copy and Paste, the word list, no INDEX, Servers, About, Quit and
// the server list's double-click.

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>

#include "app/about_dialog/about_dialog.h"
#include "app/main_window.h"
#include "app/servers_dialog.h"
#include "resources/resource_ids.h"
#include "settings/settings_file.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/stand_in_server.h"

namespace lexidor::test_support {
namespace {

// Long enough for a second request, had one been sent, to reach the server.
constexpr int kSettleMs = 200;

// What Define sends for "apple" with INDEX in use: 18 bytes for the first line and 14 for the
// second, 32 in all. Tests wait for this size before comparing the text, so a change here also
// moves the byte count that deletingTheServerInUseLeavesTheConnectionOpen adds to.
const std::string kDefineApple = "INDEX dictionary\r\nDEFINE apple\r\n";

}  // namespace

// The tests act through the window's real controls and judge the result from outside: the bytes
// and connections the server saw, the transcript, the word box and the settings file. The
// comparisons cover everything received and the total of connections accepted, so a test or data
// row holds only if it begins with no earlier traffic. Where nothing more may be sent, the test
// lets kSettleMs pass before it looks.
class CommandsTest : public ProgramOnStandInServer {
    Q_OBJECT

  private slots:
    // Enter must mean Define wherever the focus is, even on the Quit button and the no INDEX box,
    // which would otherwise take a key for themselves. The keys are cast to int because a row's
    // value must have exactly the type of its column.
    void enterRunsExactlyOneDefine_data() {
        QTest::addColumn<int>("focusId");
        QTest::addColumn<int>("key");
        QTest::newRow("word box") << IDC_WORD << int(Qt::Key_Return);
        QTest::newRow("word box, keypad Enter") << IDC_WORD << int(Qt::Key_Enter);
        QTest::newRow("output pane") << IDC_OUTPUT << int(Qt::Key_Return);
        QTest::newRow("server list") << IDC_SERVERLIST << int(Qt::Key_Return);
        QTest::newRow("word list") << IDC_WORDLIST << int(Qt::Key_Return);
        QTest::newRow("Define button") << IDC_DEFINE << int(Qt::Key_Return);
        QTest::newRow("Quit button") << IDC_QUIT << int(Qt::Key_Return);
        QTest::newRow("no INDEX box") << IDC_NOINDEX << int(Qt::Key_Return);
    }
    void enterRunsExactlyOneDefine() {
        QFETCH(int, focusId);
        QFETCH(int, key);
        program_->host().SetWordBoxText("apple");
        program_->window().control(focusId)->setFocus();
        QWidget* focused = QApplication::focusWidget();
        // Proves that the control accepted the focus; otherwise the key would go to some other
        // widget and the row would pass without testing its own control.
        QVERIFY(focused == program_->window().control(focusId));

        QTest::keyClick(focused, Qt::Key(key));
        QVERIFY(server_->WaitForReceived(kDefineApple.size()));
        // WaitForReceived is satisfied by the first 32 bytes. Without this pause a second DEFINE
        // could still be on its way when the text is compared, and the test would miss it.
        QTest::qWait(kSettleMs);
        QCOMPARE(QByteArray::fromStdString(server_->Received()),
                 QByteArray::fromStdString(kDefineApple));
        // One separator, and no line break typed into the pane.
        QCOMPARE(Transcript(*program_),
                 QStringLiteral("Trying webster server at address 127.0.0.1, port %1 ...\n"
                                "Connected to host 127.0.0.1\n----------\n")
                     .arg(server_->Port()));
        QCOMPARE(program_->wordBox()->count(), 1);  // entered in the history once
        QCOMPARE(program_->wordBox()->currentText(), QStringLiteral("apple"));
        // For the Quit button row this is the check that Enter did not press the focused button.
        QVERIFY(program_->window().isVisible());
    }

    void escapeDoesNothing_data() {
        QTest::addColumn<int>("focusId");
        QTest::newRow("word box") << IDC_WORD;
        QTest::newRow("output pane") << IDC_OUTPUT;
        QTest::newRow("Quit button") << IDC_QUIT;
    }
    // Escape must neither close the window nor clear the text. The word box and the transcript are
    // both filled first, so that a loss in either would show.
    void escapeDoesNothing() {
        QFETCH(int, focusId);
        program_->host().SetWordBoxText("apple");
        AppendPiece(*program_, "some text\r\n");
        program_->window().control(focusId)->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTest::qWait(kSettleMs);
        QVERIFY(program_->window().isVisible());
        QVERIFY(!program_->QuitRequested());
        // Not even a connection was opened, which is a stronger check than finding no bytes
        // received.
        QCOMPARE(server_->Accepted(), 0);
        QCOMPARE(program_->wordBox()->currentText(), QStringLiteral("apple"));
        QCOMPARE(Transcript(*program_), QStringLiteral("some text\n"));
    }

    // Alt with a letter that names no enabled button does nothing, in any control; it is not
    // typed. The mnemonic of an enabled button still clicks it.
    void altLetterWithoutTargetIsSwallowed_data() {
        QTest::addColumn<int>("focusId");
        QTest::addColumn<int>("key");
        QTest::newRow("word box, Thesaurus disabled") << IDC_WORD << int(Qt::Key_T);
        QTest::newRow("word box, no such mnemonic") << IDC_WORD << int(Qt::Key_X);
        QTest::newRow("word box, digit") << IDC_WORD << int(Qt::Key_5);
        QTest::newRow("output pane, no such mnemonic") << IDC_OUTPUT << int(Qt::Key_X);
        QTest::newRow("output pane, Thesaurus disabled") << IDC_OUTPUT << int(Qt::Key_T);
    }
    void altLetterWithoutTargetIsSwallowed() {
        QFETCH(int, focusId);
        QFETCH(int, key);
        // Checking no INDEX disables Thesaurus, which gives the Alt+T rows a mnemonic whose button
        // cannot be clicked. It also drops the INDEX line from the request that Alt+D sends at the
        // end.
        QTest::mouseClick(program_->window().noIndexBox(), Qt::LeftButton);
        QVERIFY(!program_->window().button(IDC_THESAURUS)->isEnabled());
        program_->host().SetWordBoxText("ocean");
        AppendPiece(*program_, "some text\r\n");
        program_->window().control(focusId)->setFocus();
        // The key goes to the window handle and not to the control, so it takes the path of a key
        // from the window system, mnemonics included, before it reaches the focused widget.
        QTest::keyClick(program_->window().windowHandle(), Qt::Key(key), Qt::AltModifier);
        QCOMPARE(program_->wordBox()->currentText(), QStringLiteral("ocean"));
        QCOMPARE(Transcript(*program_), QStringLiteral("some text\n"));
        // A swallowed key must not move the focus either.
        QCOMPARE(program_->window().control(focusId), QApplication::focusWidget());

        // Alt+D still clicks Define (a mnemonic's click comes once the button's press has shown).
        QSignalSpy defineClicked(program_->window().button(IDC_DEFINE), &QPushButton::clicked);
        QTest::keyClick(program_->window().windowHandle(), Qt::Key_D, Qt::AltModifier);
        // The wait is needed because the click does not come within keyClick. The spy has to exist
        // before the key is sent, or an early click would go uncounted.
        QVERIFY(defineClicked.wait());
        const std::string define = "DEFINE ocean\r\n";
        QVERIFY(server_->WaitForReceived(define.size()));
        QCOMPARE(QByteArray::fromStdString(server_->Received()), QByteArray::fromStdString(define));
    }

    // Define and Thesaurus differ only in the index they name before the same DEFINE line;
    // Complete and Endings send a single line with no INDEX before it.
    void theLookupButtonsSendTheirRequests_data() {
        QTest::addColumn<int>("buttonId");
        QTest::addColumn<QByteArray>("wire");
        QTest::newRow("Define") << IDC_DEFINE << QByteArray("INDEX dictionary\r\nDEFINE cold\r\n");
        QTest::newRow("Thesaurus")
            << IDC_THESAURUS << QByteArray("INDEX thesaurus\r\nDEFINE cold\r\n");
        QTest::newRow("Complete") << IDC_COMPLETE << QByteArray("COMPLETE cold\r\n");
        QTest::newRow("Endings") << IDC_ENDINGS << QByteArray("ENDINGS cold\r\n");
    }
    void theLookupButtonsSendTheirRequests() {
        QFETCH(int, buttonId);
        QFETCH(QByteArray, wire);
        program_->host().SetWordBoxText("cold");
        QTest::mouseClick(program_->window().button(buttonId), Qt::LeftButton);
        // The size of a QByteArray is signed, hence the cast to the type the server's byte count
        // is given in elsewhere.
        QVERIFY(server_->WaitForReceived(size_t(wire.size())));
        QTest::qWait(kSettleMs);
        QCOMPARE(QByteArray::fromStdString(server_->Received()), wire);
    }

    void copyPutsTheSelectionOnTheClipboard() {
        QClipboard* clipboard = QApplication::clipboard();
        AppendPiece(*program_, "hello world\r\n");
        QPlainTextEdit* pane = program_->outputPane();

        // Nothing selected: the clipboard keeps what it holds.
        clipboard->setText(QStringLiteral("kept"));
        QTest::mouseClick(program_->window().button(IDC_COPY), Qt::LeftButton);
        QCOMPARE(clipboard->text(), QStringLiteral("kept"));

        QTextCursor selection(pane->document());
        // Positions lie between characters: in "hello world" 6 is just before the "w" and 11 just
        // after the "d", so the selection is "world" without the line break.
        selection.setPosition(6);
        selection.setPosition(11, QTextCursor::KeepAnchor);
        pane->setTextCursor(selection);
        QTest::mouseClick(program_->window().button(IDC_COPY), Qt::LeftButton);
        QCOMPARE(clipboard->text(), QStringLiteral("world"));
        // Copying is purely local, so neither click may have opened a connection.
        QCOMPARE(server_->Accepted(), 0);
    }

    void pasteInsertsTheClipboardAtTheWordBoxCaret() {
        QClipboard* clipboard = QApplication::clipboard();
        QLineEdit* field = program_->wordBox()->lineEdit();
        program_->host().SetWordBoxText("ab");
        // The caret stands between "a" and "b", so an insertion there can be told from one at
        // either end and from a replacement of the whole text.
        field->setCursorPosition(1);

        // With an empty clipboard, Paste must leave the word as it is and not blank it.
        clipboard->clear();
        QTest::mouseClick(program_->window().button(IDC_PASTE), Qt::LeftButton);
        QCOMPARE(field->text(), QStringLiteral("ab"));

        clipboard->setText(QStringLiteral("pasted"));
        // The caret is set again so that the result does not depend on where the first, empty
        // paste left it.
        field->setCursorPosition(1);
        QTest::mouseClick(program_->window().button(IDC_PASTE), Qt::LeftButton);
        QCOMPARE(field->text(), QStringLiteral("apastedb"));
        QTest::qWait(kSettleMs);
        QCOMPARE(server_->Accepted(), 0);  // nothing is looked up
    }

    // The word box is one line: of two copied transcript lines it takes the first, and the
    // lookup is the one request of that line.
    void copiedLinesPastedIntoTheWordBoxLookUpTheFirstLine() {
        AppendPiece(*program_, "cold adj.\r\n");
        AppendPiece(*program_, "chilly\r\n");
        QTextCursor selection(program_->outputPane()->document());
        selection.setPosition(0);
        // "cold adj." fills positions 0 to 9, the line break takes one more, and "ch" ends at 12.
        // The selection thus crosses a line end, which is what puts two lines on the clipboard.
        selection.setPosition(12, QTextCursor::KeepAnchor);  // "cold adj." and "ch"
        program_->outputPane()->setTextCursor(selection);
        QTest::mouseClick(program_->window().button(IDC_COPY), Qt::LeftButton);
        // Qt marks a paragraph end inside a selection with its own separator character; on the
        // clipboard it has to be a plain newline, or the paste below would see a single line.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("cold adj.\nch"));

        QTest::mouseClick(program_->window().button(IDC_PASTE), Qt::LeftButton);
        QCOMPARE(program_->wordBox()->currentText(), QStringLiteral("cold adj."));
        QTest::mouseClick(program_->defineButton(), Qt::LeftButton);
        // The space and the full stop of the pasted line go out unchanged within one DEFINE; the
        // "ch" of the second line must appear nowhere.
        const QByteArray wire("INDEX dictionary\r\nDEFINE cold adj.\r\n");
        QVERIFY(server_->WaitForReceived(size_t(wire.size())));
        QTest::qWait(kSettleMs);
        QCOMPARE(QByteArray::fromStdString(server_->Received()), wire);
    }

    // Walks the closed list with the arrow keys. Each step must copy the new candidate to the word
    // box at once, while the selection the program makes itself must not.
    void aCandidateChosenByKeyboardLandsInTheWordBox() {
        Host& host = program_->host();
        host.SetWordBoxText("alp");
        host.ResetWordList();
        for (const char* word : {"alpha", "alpine", "alpaca"}) {
            host.AddCandidateWord(word);
        }
        // The program's own selection of the first candidate leaves the word box alone.
        QComboBox* wordList = program_->window().wordList();
        // The first candidate is already selected, so Down moves to row 1, "alpine", then to row
        // 2, "alpaca", and Up returns to row 1.
        QCOMPARE(wordList->currentIndex(), 0);
        QCOMPARE(program_->wordBox()->currentText(), QStringLiteral("alp"));

        wordList->setFocus();
        QTest::keyClick(wordList, Qt::Key_Down);
        QCOMPARE(program_->wordBox()->currentText(), QStringLiteral("alpine"));
        QTest::keyClick(wordList, Qt::Key_Down);
        QCOMPARE(program_->wordBox()->currentText(), QStringLiteral("alpaca"));
        QTest::keyClick(wordList, Qt::Key_Up);
        QCOMPARE(program_->wordBox()->currentText(), QStringLiteral("alpine"));
        QTest::qWait(kSettleMs);
        // Choosing a candidate only fills the word box; the lookup waits for a command.
        QCOMPARE(server_->Accepted(), 0);
    }

    // Choosing in the open list counts even when it leaves the selection where it was: the
    // first item, which the program selected, and the only item of a one-word list.
    void aCandidateChosenInTheOpenListLandsInTheWordBox_data() {
        QTest::addColumn<QStringList>("candidates");
        // An empty list means that the choice is made on the row already current when the list
        // opens.
        QTest::addColumn<QList<int>>("keys");  // pressed in the open list before choosing
        QTest::addColumn<bool>("byClick");     // else by Enter
        // Read only when byClick is true; the keyboard rows carry -1 as a filler.
        QTest::addColumn<int>("clickedRow");
        QTest::addColumn<QString>("chosen");
        const QStringList spellings{QStringLiteral("receive"), QStringLiteral("relieve"),
                                    QStringLiteral("recede")};
        QTest::newRow("first item, clicked")
            << spellings << QList<int>{} << true << 0 << QStringLiteral("receive");
        QTest::newRow("only item, clicked")
            << QStringList{QStringLiteral("receive")} << QList<int>{} << true << 0
            << QStringLiteral("receive");
        QTest::newRow("last item, clicked")
            << spellings << QList<int>{} << true << 2 << QStringLiteral("recede");
        QTest::newRow("first item, Enter")
            << spellings << QList<int>{} << false << -1 << QStringLiteral("receive");
        // With one item Down has nowhere to go, so the index stays 0 and no change of index is
        // there to report. The word must arrive all the same.
        QTest::newRow("only item, Return after Down")
            << QStringList{QStringLiteral("receive")} << QList<int>{Qt::Key_Down} << false << -1
            << QStringLiteral("receive");
        QTest::newRow("second item, Enter after Down")
            << spellings << QList<int>{Qt::Key_Down} << false << -1 << QStringLiteral("relieve");
        // The selection moves to row 1 and back to row 0, ending where it began, so comparing the
        // index before and after would see no choice at all.
        QTest::newRow("first item, Enter after Down and Up")
            << spellings << QList<int>{Qt::Key_Down, Qt::Key_Up} << false << -1
            << QStringLiteral("receive");
    }
    void aCandidateChosenInTheOpenListLandsInTheWordBox() {
        QFETCH(QStringList, candidates);
        QFETCH(QList<int>, keys);
        QFETCH(bool, byClick);
        QFETCH(int, clickedRow);
        QFETCH(QString, chosen);
        Host& host = program_->host();
        // This spelling matches none of the candidates, so finding the chosen word in the box
        // later proves that the choice was copied there.
        host.SetWordBoxText("recieve");
        host.ResetWordList();
        for (const QString& word : candidates) {
            host.AddCandidateWord(word.toUtf8().constData());
        }
        QComboBox* wordList = program_->window().wordList();
        wordList->setFocus();
        wordList->showPopup();
        QAbstractItemView* view = wordList->view();
        // The open list is a window of its own; keys and clicks sent before it is on screen could
        // be lost.
        QVERIFY(QTest::qWaitForWindowExposed(view->window()));
        // The keys go to the list's view and not to the combo box, because the open list handles
        // them while it is up.
        for (const int key : keys) {
            QTest::keyClick(view, Qt::Key(key));
        }
        if (byClick) {
            // visualRect gives viewport coordinates, so the click below must be sent to the
            // viewport and not to the view, whose frame would shift it.
            const QRect item = view->visualRect(view->model()->index(clickedRow, 0));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
        } else {
            QTest::keyClick(view, Qt::Key_Return);
        }
        // The list may take a moment to close, so this polls instead of checking once.
        QTRY_VERIFY(!view->isVisible());
        QCOMPARE(program_->wordBox()->currentText(), chosen);
        QTest::qWait(kSettleMs);
        QCOMPARE(server_->Accepted(), 0);
    }

    void quitWhileConnectedClosesSilentlyAndSaves() {
        program_->host().SetWordBoxText("apple");
        QTest::mouseClick(program_->defineButton(), Qt::LeftButton);
        QVERIFY(server_->WaitForReceived(kDefineApple.size()));
        // The server has the request by now, so the lines about connecting are already written.
        // Any difference from these two copies after Quit is something that Quit itself wrote.
        const QString transcript = Transcript(*program_);
        const QString status = program_->window().statusLine()->text();

        QTest::mouseClick(program_->window().button(IDC_QUIT), Qt::LeftButton);
        // Waits for the server's side to see the close, which shows that the connection was really
        // ended and not just forgotten by the program.
        QVERIFY(server_->WaitForClosed(1));
        QCOMPARE(program_->core().connection.serverSocket(), -1);
        QCOMPARE(Transcript(*program_), transcript);
        QCOMPARE(program_->window().statusLine()->text(), status);
        QVERIFY(!program_->window().isVisible());
        QVERIFY(program_->QuitRequested());
        // The test began without a saved session of its own, so a position and the one word looked
        // up show that Quit wrote both to the settings file.
        QVERIFY(ReadWindowPosition(settings_->Path().c_str()).has_value());
        QCOMPARE(ReadWordHistory(settings_->Path().c_str()), std::vector<std::string>{"apple"});
    }

    void noIndexTogglesThesaurusAndDropsTheIndexRequest() {
        QPushButton* thesaurus = program_->window().button(IDC_THESAURUS);
        QCheckBox* noIndex = program_->window().noIndexBox();
        QTest::mouseClick(noIndex, Qt::LeftButton);
        QVERIFY(noIndex->isChecked());
        QVERIFY(!thesaurus->isEnabled());

        program_->host().SetWordBoxText("apple");
        QTest::mouseClick(program_->defineButton(), Qt::LeftButton);
        // The expected request is 14 bytes, the DEFINE line alone. The pause after it leaves time
        // for a stray INDEX line to show up.
        QVERIFY(server_->WaitForReceived(std::string("DEFINE apple\r\n").size()));
        QTest::qWait(kSettleMs);
        QCOMPARE(QByteArray::fromStdString(server_->Received()), QByteArray("DEFINE apple\r\n"));

        // The second click must undo the first: Thesaurus comes back as soon as the box is
        // cleared.
        QTest::mouseClick(noIndex, Qt::LeftButton);
        QVERIFY(!noIndex->isChecked());
        QVERIFY(thesaurus->isEnabled());
    }

    void serversRunsTheDialogThenRefillsTheList() {
        QListWidget* servers = program_->window().serverList();
        // Selecting a line first gives the last check its meaning: the empty selection at the end
        // then comes from refilling the list.
        servers->setCurrentRow(0);
        // The handler must be in place before the click, since the dialog runs modally and is
        // driven from here. If some other dialog came up, the cast would give null and nothing
        // would be added, but PressOk is still called so that the test does not hang.
        OnNextModal addAServer([](QWidget& modal) {
            auto* dialog = qobject_cast<ServersDialog*>(&modal);
            if (dialog != nullptr) {
                QTest::keyClicks(dialog->built().control<QLineEdit>(IDC_ADDRESS), "10.0.0.2");
                QTest::keyClicks(dialog->built().control<QLineEdit>(IDC_PORT), "2627");
                dialog->built().control<QPushButton>(IDC_ADD)->click();
            }
            PressOk(modal);
        });
        QTest::mouseClick(program_->window().button(IDC_SERVERS), Qt::LeftButton);
        QVERIFY(addAServer.Ran());
        // The fixture's own server plus the one added, which comes last. The line shows the
        // address without its port.
        QCOMPARE(servers->count(), 2);
        QCOMPARE(servers->item(1)->text(), QStringLiteral("10.0.0.2"));
        QVERIFY(servers->selectedItems().isEmpty());
    }

    // Deleting a server changes the settings file and the list, but must not touch a connection
    // already made to it.
    void deletingTheServerInUseLeavesTheConnectionOpen() {
        program_->host().SetWordBoxText("apple");
        QTest::mouseClick(program_->defineButton(), Qt::LeftButton);
        QVERIFY(server_->WaitForReceived(kDefineApple.size()));
        const int socketInUse = program_->core().connection.serverSocket();

        OnNextModal deleteTheServer([](QWidget& modal) {
            if (auto* dialog = qobject_cast<ServersDialog*>(&modal)) {
                auto* serverBox = dialog->built().control<QComboBox>(IDC_SERVERCOMBO);
                serverBox->setCurrentIndex(0);
                // setCurrentIndex does not emit activated, which Qt keeps for choices made by the
                // user, so the signal is sent by hand for the dialog to treat this as a choice.
                emit serverBox->activated(0);  // as the user's choice
                dialog->built().control<QPushButton>(IDC_DELETE)->click();
            }
            PressOk(modal);
        });
        QTest::mouseClick(program_->window().button(IDC_SERVERS), Qt::LeftButton);
        QVERIFY(deleteTheServer.Ran());
        QCOMPARE(ReadServerCount(settings_->Path().c_str()), 0);
        QCOMPARE(program_->window().serverList()->count(), 0);
        // The same descriptor as before, so the connection was kept and not closed and opened
        // again.
        QCOMPARE(program_->core().connection.serverSocket(), socketInUse);
        QCOMPARE(server_->Closed(), 0);

        // The next request still goes out on it.
        QTest::mouseClick(program_->window().button(IDC_COMPLETE), Qt::LeftButton);
        // "COMPLETE apple" with its line end is 16 bytes, so 32 + 16 = 48 bytes must have arrived
        // in total. With the list now empty, they can only have gone out on the open connection,
        // as the single accept below confirms.
        QVERIFY(server_->WaitForReceived(kDefineApple.size() + 16));
        QCOMPARE(server_->Accepted(), 1);
    }

    void aboutRunsTheAboutDialog() {
        bool aboutDialog = false;
        OnNextModal close([&](QWidget& modal) {
            // The result is carried out to the test body because a failing QVERIFY in here would
            // return from the handler alone, before PressOk, and leave the dialog open.
            aboutDialog = qobject_cast<AboutDialog*>(&modal) != nullptr;
            PressOk(modal);
        });
        QTest::mouseClick(program_->window().button(IDC_ABOUT), Qt::LeftButton);
        QVERIFY(close.Ran());
        QVERIFY(aboutDialog);
        QVERIFY(program_->window().isVisible());
    }

    // A tall reply holds its start in view; the next command that writes to the transcript, or
    // may change where it goes, lets go of it, so that its lines come into view.
    void aNewCommandEndsTheHoldOnAReplysStart_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("lastLine");
        QTest::newRow("double-click on a server")
            << IDC_SERVERLIST << "Connected to host 127.0.0.1";
        QTest::newRow("Complete") << IDC_COMPLETE << "Connected to host 127.0.0.1";
        // This row expects a line that the test appends itself once the dialog has closed.
        QTest::newRow("Servers") << IDC_SERVERS << "written after the dialog";
    }
    void aNewCommandEndsTheHoldOnAReplysStart() {
        QFETCH(int, command);
        QFETCH(QString, lastLine);
        QPlainTextEdit* pane = program_->outputPane();
        // Judges by the caret's rectangle in viewport coordinates, so it tells whether the end of
        // the transcript is in view only as long as the caret stands at that end.
        const auto endInView = [pane] {
            const QRect caret = pane->cursorRect();
            return caret.top() >= 0 && caret.bottom() <= pane->viewport()->height();
        };
        std::string reply = "----------\r\n";
        // Together with the separator this makes 41 lines, meant to be taller than the pane; the
        // check that the end is out of view fails if the pane ever has room for them.
        for (int line = 0; line < 40; ++line) {
            reply += "sense\r\n";
        }
        AppendPiece(*program_, reply.c_str());
        QVERIFY(!endInView());

        // Complete needs a word to send; the other two commands make no use of it here.
        program_->host().SetWordBoxText("apple");
        if (command == IDC_SERVERLIST) {
            QListWidget* servers = program_->window().serverList();
            const QRect line = servers->visualItemRect(servers->item(0));
            QTest::mouseClick(servers->viewport(), Qt::LeftButton, {}, line.center());
            QTest::mouseDClick(servers->viewport(), Qt::LeftButton, {}, line.center());
        } else if (command == IDC_SERVERS) {
            OnNextModal close([](QWidget& modal) { PressOk(modal); });
            program_->window().button(IDC_SERVERS)->click();
            QVERIFY(close.Ran());
            // Without a new line there would be nothing to scroll to. If the hold were still on,
            // this line would be added below the visible part.
            AppendPiece(*program_, "written after the dialog\r\n");
        } else {
            program_->window().button(command)->click();
        }
        // Connecting may finish after the click returns, so the last line is polled for; checking
        // the view earlier could judge it before the final line is in.
        QTRY_VERIFY(Transcript(*program_).endsWith(lastLine + "\n"));
        QVERIFY(endInView());
    }

    void doubleClickingAServerConnectsToIt() {
        QListWidget* servers = program_->window().serverList();
        const QRect line = servers->visualItemRect(servers->item(0));
        // A double-click is a click followed by the double-click press.
        QTest::mouseClick(servers->viewport(), Qt::LeftButton, {}, line.center());
        QTest::mouseDClick(servers->viewport(), Qt::LeftButton, {}, line.center());
        // The server may accept a little after the double-click returns, hence the polling.
        // Exactly one connection also shows that the click and the double-click did not each open
        // one.
        QTRY_COMPARE(server_->Accepted(), 1);
        const QString caption = QStringLiteral("Lexidor : 127.0.0.1 (%1)").arg(server_->Port());
        QCOMPARE(program_->window().windowTitle(), caption);
        QCOMPARE(program_->window().statusLine()->text(), QStringLiteral("Lexidor Ver. 0.8"));
        QVERIFY(program_->core().connection.serverSocket() != -1);
    }

    // A hand-edited file with an empty entry between two servers: the line the user
    // double-clicks is the server that is tried, not the entry of the line's number.
    void doubleClickingALineAfterAGapConnectsToTheServerItShows() {
        const RefusingPort refusing;
        // The running program goes before the file is rewritten, and a new one is started on the
        // result, so the list below is filled from these entries.
        program_.reset();
        settings_->Write("[Lexidor]\nnServers=3\nserver0=127.0.0.1\nport0=" +
                         std::to_string(refusing.Port()) + "\nserver1=\nport1=1\n" +
                         "server2=localhost\nport2=" + std::to_string(server_->Port()) + "\n");
        program_ = Start(*settings_);
        QListWidget* servers = program_->window().serverList();
        QCOMPARE(servers->count(), 2);
        const QRect line = servers->visualItemRect(servers->item(1));
        QCOMPARE(servers->item(1)->text(), QStringLiteral("localhost"));

        QTest::mouseClick(servers->viewport(), Qt::LeftButton, {}, line.center());
        QTest::mouseDClick(servers->viewport(), Qt::LeftButton, {}, line.center());
        QTRY_COMPARE(server_->Accepted(), 1);
        QCOMPARE(program_->window().windowTitle(),
                 QStringLiteral("Lexidor : localhost (%1)").arg(server_->Port()));
        // The whole transcript is compared: one attempt, to localhost, with no trace of the other
        // entries. No separator follows, unlike after Define, because nothing has been looked up.
        QCOMPARE(Transcript(*program_),
                 QStringLiteral("Trying webster server at address localhost, port %1 ...\n"
                                "Connected to host localhost\n")
                     .arg(server_->Port()));
    }
};

}  // namespace lexidor::test_support

// Supplies a main that creates the QApplication and runs the private slots, calling a test once
// for each row of its _data function. The moc output is included below because the Q_OBJECT class
// is defined in this source file and not in a header.
QTEST_MAIN(lexidor::test_support::CommandsTest)
#include "commands_test.moc"
