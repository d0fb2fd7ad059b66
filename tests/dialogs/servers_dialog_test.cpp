// The Servers dialog as a user meets it, on a settings file in a temporary folder: the opening
// state, the enabling of Add and Delete, Add and Delete written to the file at once and byte
// for byte, duplicates and addresses that are no longer in the file, the memory error, and the
// ways of closing; an Add or a Delete that does not reach the file, and how the user hears of
// it.

#include "app/servers_dialog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "protocol/window_messages.h"
#include "settings/profile_write_faults.h"
#include "tests/support/scratch_folder.h"

// Lets Qt Test carry the enum in a QVariant, as the failingStep column and its QFETCH need. The
// macro specialises a Qt template, so it has to stand at global scope, before namespace lexidor
// opens.
Q_DECLARE_METATYPE(profile::WriteStep)
#include "resources/resource_ids.h"

namespace lexidor {
namespace {

// The dialog over a settings file, shown and active.
class DialogFixture {
  public:
    // systemFileBytes: the system-wide settings file, none when null.
    explicit DialogFixture(const QByteArray& fileBytes = {},
                           ServersDialog::WorkBufferSource workBuffers = {},
                           const QByteArray& systemFileBytes = {}) {
        // Null and empty differ here: the default argument is null and leaves the folder without a
        // file, while an empty but non-null array would create a file of no bytes.
        if (!fileBytes.isNull()) {
            writeFile(fileBytes);
        }
        std::string systemPath;
        if (!systemFileBytes.isNull()) {
            systemPath = folder_.Path("system.ini");
            test_support::WriteFile(systemPath, systemFileBytes.toStdString());
        }
        // Both files are on disk by now, because the server box is expected to be filled as soon
        // as the dialog is open, with no further call.
        dialog = std::make_unique<ServersDialog>(nullptr, path().toStdString(),
                                                 std::move(workBuffers), nullptr, systemPath);
        dialog->show();
        // Focus exists only in an active window, and QApplication::focusWidget() gives null
        // without one. The result of the wait is dropped, so a window that stays inactive shows up
        // in the test that depends on focus, not here.
        QApplication::setActiveWindow(dialog.get());
        (void)QTest::qWaitForWindowActive(dialog.get());
    }

    QString path() const { return QString::fromStdString(folder_.Path("lexidor.ini")); }
    // Also called while the dialog is open, to play another instance that changes the file behind
    // its back.
    void writeFile(const QByteArray& bytes) const {
        test_support::WriteFile(folder_.Path("lexidor.ini"), bytes.toStdString());
    }
    // Reads the disk again at each call, so a comparison sees what the dialog has really written.
    // For a file that does not exist the text "<missing>" is expected.
    QByteArray fileBytes() const {
        return QByteArray::fromStdString(test_support::ReadFile(folder_.Path("lexidor.ini")));
    }

    QLineEdit* field(int id) const { return dialog->built().control<QLineEdit>(id); }
    QPushButton* button(int id) const { return dialog->built().control<QPushButton>(id); }
    QComboBox* serverBox() const { return dialog->built().control<QComboBox>(IDC_SERVERCOMBO); }

    // Types at the cursor and does not clear the field first. An empty text sends no key at all,
    // which the rows with an empty field rely on.
    void type(int id, const QString& text) const {
        field(id)->setFocus();
        QTest::keyClicks(field(id), text);
    }
    // Goes through the keyboard and not through clear(), so that the field reports the change as
    // it does for a user.
    void erase(int id) const {
        field(id)->setFocus();
        field(id)->selectAll();
        QTest::keyClick(field(id), Qt::Key_Backspace);
    }
    // A disabled button ignores the mouse click, so a test that expects an effect also proves that
    // the button was enabled.
    void click(int id) const { QTest::mouseClick(button(id), Qt::LeftButton); }
    // Expects both fields to be empty, since type() does not replace text. A successful Add
    // empties them, which is why two calls can follow each other; after a failed one the old text
    // would still be there.
    void add(const QString& address, const QString& port) const {
        type(IDC_ADDRESS, address);
        type(IDC_PORT, port);
        click(IDC_ADD);
    }
    // Chooses line k of the server box with the arrow keys, as a user would.
    void selectLine(int k) const {
        serverBox()->setFocus();
        while (serverBox()->currentIndex() < k) {
            QTest::keyClick(serverBox(), Qt::Key_Down);
        }
    }
    QStringList serverBoxLines() const {
        QStringList lines;
        for (int i = 0; i < serverBox()->count(); ++i) {
            lines.append(serverBox()->itemText(i));
        }
        return lines;
    }

    // Assigned in the constructor's body and not in an initialiser, because folder_ is declared
    // after it and has to exist before a path can be formed.
    std::unique_ptr<ServersDialog> dialog;

  private:
    test_support::ScratchFolder folder_;
};

// The count stands first here. A key that is already in the file is expected to keep its place and
// new keys to go to the end of the section, so the texts expected below change nServers in its
// line.
const QByteArray kThreeServers =
    "[Lexidor]\n"
    "nServers=3\n"
    "server0=alpha\n"
    "port0=2627\n"
    "server1=bravo\n"
    "port1=2628\n"
    "server2=charlie\n"
    "port2=2629\n";

// Runs the dialog modally, doing action once it runs; the result of exec, or -1 when the dialog
// did not close within a few seconds.
int RunModal(ServersDialog& dialog, const std::function<void()>& action) {
    // exec() blocks, so the action is queued beforehand and runs once the dialog's own event loop
    // turns. The lambda holds a copy of action.
    QTimer::singleShot(0, &dialog, [&dialog, action] {
        QApplication::setActiveWindow(&dialog);
        (void)QTest::qWaitForWindowActive(&dialog);
        action();
    });
    // Turns a dialog that stays open into a failed comparison instead of a hanging test. The timer
    // is still pending when exec() returns early; with the dialog as its context object it is
    // dropped when the dialog is destroyed.
    QTimer::singleShot(3000, &dialog, [&dialog] { dialog.done(-1); });
    return dialog.exec();
}

// What a message box showed, read and closed with OK as soon as it is open.
struct AnsweredBox {
    // Stays false when no message box was open at the moment the timer fired. Check it first, as
    // the other members then hold nothing but their initial values.
    bool shown = false;
    QString caption;
    QString text;
    // Meant for comparing with the expected parent; the object does not own the widget.
    QWidget* owner = nullptr;
};

// Answers the next message box, which must open within the call that follows.
std::shared_ptr<AnsweredBox> AnswerNextBox() {
    // Shared between the timer's lambda and the test, because the answer is filled in after this
    // function has returned, and the timer may still be pending when a failed check has already
    // ended the test.
    auto answered = std::make_shared<AnsweredBox>();
    // The timer fires in the first event loop that runs, which is the modal loop of the box
    // itself. If events were processed between this call and the one that opens the box, the timer
    // would find no box, and the later one would wait unanswered.
    QTimer::singleShot(0, [answered] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        *answered = {true, box->windowTitle(), box->text(), box->parentWidget()};
        // Pressed last: the click ends the modal loop of the box, so its texts and its parent have
        // to be copied before. The box must have an OK button, since button() gives null
        // otherwise.
        box->button(QMessageBox::Ok)->click();
    });
    return answered;
}

// The standard error stream into a file while the object lives.
class CapturedStderr {
  public:
    CapturedStderr() : saved_(dup(STDERR_FILENO)) {
        // Text still buffered at this point belongs to the old stream and must not end up in the
        // file.
        std::fflush(stderr);
        const int file = open(path_.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Replaces the descriptor itself, below the level of stdio and iostreams, so output
        // through either is caught. Descriptor 2 then keeps the file open on its own, and the
        // first descriptor can be closed.
        dup2(file, STDERR_FILENO);
        close(file);
    }
    // Gives the stream back when a failed check leaves the test before Text() was called; after
    // Text() it does nothing.
    ~CapturedStderr() { Restore(); }
    // Ends the capture before reading: what is written later goes to the real stream again. A file
    // that cannot be opened reads as no output.
    QByteArray Text() {
        Restore();
        QFile file(path_);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

  private:
    // Takes effect once, because saved_ becomes -1 afterwards; that lets both Text() and the
    // destructor call it. The flush comes before the switch, so that buffered text still lands in
    // the file.
    void Restore() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            dup2(saved_, STDERR_FILENO);
            close(saved_);
            saved_ = -1;
        }
    }
    test_support::ScratchFolder folder_;
    // Built from folder_, so it has to stay declared after it: members are initialised in the
    // order of declaration, and the constructor's body opens this path.
    QString path_ = QString::fromStdString(folder_.Path("stderr"));
    int saved_;
};

// A write that fails at a step, for as long as the object lives.
struct FailingWrites {
    // The setting is not bound to one dialog: it is made through a free function and meets a
    // dialog that is already open. Objects of this type should not be nested, because the inner
    // one would clear the faults of the outer one when it ends.
    explicit FailingWrites(profile::WriteFaults faults) {
        profile::SetWriteFaultsForTesting(faults);
    }
    // Runs also when a failed check returns early from a test, so that the fault does not spread
    // to the tests after it.
    ~FailingWrites() { profile::SetWriteFaultsForTesting({}); }
};

}  // namespace

// Qt Test calls the private slots one after another as tests. A slot whose name ends in _data is
// not a test of its own: it fills the table for the slot of the same name, which then runs once
// for each row. The tests share no members; each builds its own dialog and its own folder, so they
// can be reordered or run singly.
class ServersDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void opensEmptyWithoutServers();
    void opensWithTheConfiguredAddresses();
    void addFollowsBothFields_data();
    void addFollowsBothFields();
    void addIsDisabledAgainWhenEitherFieldIsEmptied();
    void addWritesTheEntryAtOnce();
    void addStoresThePortAsTyped();
    void addKeepsBlanksAroundTheTexts();
    void addAppendsBehindExistingEntries();
    void sameAddressAddedTwiceMakesTwoEntries();
    void typingALetterSelectsAndEnablesDelete();
    void deleteClosesUpTheEntries();
    void deleteOfTheOnlyEntry();
    void deleteWithoutSelectionChangesNothing();
    void addAfterDeleteReplacesStaleKeys();
    void deleteDropsEveryEntryOfTheAddress();
    void deleteOfAnAddressNoLongerInTheFile();
    void deleteKeepsItsStateUntilTheNextSelection();

    void systemServersBecomeTheUsersOnTheFirstAdd();
    void aDeletedSystemServerStaysDeleted();
    void addressesTravelAsUtf8();
    void memoryErrorLeavesEverythingAsItWas();
    void closingKeys_data();
    void closingKeys();
    void enterOnAddAddsAndStaysOpen();
    void procedureResults_data();
    void procedureResults();
    void runServersDialogEditsTheGivenFileOverItsOwner();
    void anAddThatIsNotWrittenKeepsTheFieldsAndSaysWhy_data();
    void anAddThatIsNotWrittenKeepsTheFieldsAndSaysWhy();
    void anAddIntoAReadOnlyFolderSaysSo();
    void onlyTheFirstLostChangeOfARunOpensABox();
};

void ServersDialogTest::opensEmptyWithoutServers() {
    DialogFixture fixture;
    QCOMPARE(fixture.serverBox()->count(), 0);
    QVERIFY(!fixture.button(IDC_ADD)->isEnabled());
    QVERIFY(!fixture.button(IDC_DELETE)->isEnabled());
    QVERIFY(!fixture.dialog->addressHasText());
    QVERIFY(!fixture.dialog->portHasText());
    // Holds only because the fixture has waited for the window to become active.
    QCOMPARE(QApplication::focusWidget(), fixture.field(IDC_ADDRESS));
    QCOMPARE(fixture.dialog->windowTitle(), QStringLiteral("Servers"));
    QVERIFY(!(fixture.dialog->windowFlags() & Qt::WindowSystemMenuHint));
    QCOMPARE(fixture.fileBytes(), QByteArray("<missing>"));  // opening writes nothing
}

void ServersDialogTest::opensWithTheConfiguredAddresses() {
    DialogFixture fixture(
        "[Lexidor]\nnServers=3\nserver0=alpha\nport0=1\nserver1=\nserver2=charlie\n");
    QCOMPARE(fixture.serverBoxLines(), (QStringList{"alpha", "charlie"}));
    QCOMPARE(fixture.serverBox()->currentIndex(), -1);
    QCOMPARE(fixture.serverBox()->currentText(), QString());
}

void ServersDialogTest::addFollowsBothFields_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("both empty") << ""
                                << "" << false;
    QTest::newRow("address only") << "localhost"
                                  << "" << false;
    QTest::newRow("port only") << ""
                               << "2627" << false;
    QTest::newRow("both") << "localhost"
                          << "2627" << true;
    // A blank is one character long, so neither field is empty: the rule goes by length, and
    // nothing is trimmed before it is applied.
    QTest::newRow("blanks count as text") << " "
                                          << " " << true;
}

void ServersDialogTest::addFollowsBothFields() {
    QFETCH(QString, address);
    QFETCH(QString, port);
    QFETCH(bool, enabled);
    DialogFixture fixture;
    fixture.type(IDC_ADDRESS, address);
    fixture.type(IDC_PORT, port);
    // The expected flags are derived from the typed texts, so that a row shows which of the two
    // fields kept Add disabled.
    QCOMPARE(fixture.dialog->addressHasText(), !address.isEmpty());
    QCOMPARE(fixture.dialog->portHasText(), !port.isEmpty());
    QCOMPARE(fixture.button(IDC_ADD)->isEnabled(), enabled);
}

// Empties one field at a time while the other keeps its text, since either one alone has to
// disable Add, and filling it again has to enable it.
void ServersDialogTest::addIsDisabledAgainWhenEitherFieldIsEmptied() {
    DialogFixture fixture;
    fixture.type(IDC_ADDRESS, QStringLiteral("localhost"));
    fixture.type(IDC_PORT, QStringLiteral("2627"));
    QVERIFY(fixture.button(IDC_ADD)->isEnabled());
    fixture.erase(IDC_ADDRESS);
    QVERIFY(!fixture.button(IDC_ADD)->isEnabled());
    fixture.type(IDC_ADDRESS, QStringLiteral("l"));
    QVERIFY(fixture.button(IDC_ADD)->isEnabled());
    fixture.erase(IDC_PORT);
    QVERIFY(!fixture.button(IDC_ADD)->isEnabled());
    // Text set by the program counts like typed text.
    fixture.field(IDC_PORT)->setText(QStringLiteral("7"));
    QVERIFY(fixture.button(IDC_ADD)->isEnabled());
}

void ServersDialogTest::addWritesTheEntryAtOnce() {
    DialogFixture fixture;
    fixture.add(QStringLiteral("localhost"), QStringLiteral("2627"));
    // In a new file each key goes to the end, so the order of the lines shows the order of
    // writing: first the address and the port of entry 0, then the count that makes the entry
    // valid.
    QCOMPARE(fixture.fileBytes(), QByteArray("[Lexidor]\n"
                                             "server0=localhost\n"
                                             "port0=2627\n"
                                             "nServers=1\n"));
    QCOMPARE(fixture.field(IDC_ADDRESS)->text(), QString());
    QCOMPARE(fixture.field(IDC_PORT)->text(), QString());
    // The program empties the fields here, not the user, and the flags and the Add button have to
    // follow all the same.
    QVERIFY(!fixture.dialog->addressHasText());
    QVERIFY(!fixture.dialog->portHasText());
    QVERIFY(!fixture.button(IDC_ADD)->isEnabled());
    QCOMPARE(fixture.serverBoxLines(), QStringList{"localhost"});
    // The box is filled again without a selection, so the new line is not a target for Delete
    // until the user chooses it.
    QCOMPARE(fixture.serverBox()->currentIndex(), -1);
    QVERIFY(fixture.dialog->isVisible());
}

// The port is kept as text: a word is stored unchanged, with no conversion to a number and no
// check of a range.
void ServersDialogTest::addStoresThePortAsTyped() {
    DialogFixture fixture;
    fixture.add(QStringLiteral("dict.example"), QStringLiteral("web"));
    QCOMPARE(fixture.fileBytes(), QByteArray("[Lexidor]\n"
                                             "server0=dict.example\n"
                                             "port0=web\n"
                                             "nServers=1\n"));
}

// Blanks are text like any other: they are stored and shown again exactly as typed.
void ServersDialogTest::addKeepsBlanksAroundTheTexts() {
    DialogFixture fixture;
    fixture.add(QStringLiteral(" dict host "), QStringLiteral(" 2627"));
    QCOMPARE(fixture.serverBoxLines(), QStringList{" dict host "});
    // The quotation marks exist only in the file, where they mark blanks at the ends of a value as
    // part of it. The box shows the address without them.
    QCOMPARE(fixture.fileBytes(), QByteArray("[Lexidor]\n"
                                             "server0=\" dict host \"\n"
                                             "port0=\" 2627\"\n"
                                             "nServers=1\n"));
}

void ServersDialogTest::addAppendsBehindExistingEntries() {
    DialogFixture fixture(kThreeServers);
    // The old count is the index of the new entry: with nServers=3 it becomes server3 and port3,
    // and the count becomes 4 in its old line.
    fixture.add(QStringLiteral("delta"), QStringLiteral("0"));
    QCOMPARE(fixture.fileBytes(), QByteArray("[Lexidor]\n"
                                             "nServers=4\n"
                                             "server0=alpha\n"
                                             "port0=2627\n"
                                             "server1=bravo\n"
                                             "port1=2628\n"
                                             "server2=charlie\n"
                                             "port2=2629\n"
                                             "server3=delta\n"
                                             "port3=0\n"));
    QCOMPARE(fixture.serverBoxLines(), (QStringList{"alpha", "bravo", "charlie", "delta"}));
}

void ServersDialogTest::sameAddressAddedTwiceMakesTwoEntries() {
    DialogFixture fixture;
    fixture.add(QStringLiteral("localhost"), QStringLiteral("2627"));
    fixture.add(QStringLiteral("localhost"), QStringLiteral("2628"));
    // There is no check for duplicates. The second Add finds the count 1 and writes entry 1. The
    // count was already in the file, so it turns to 2 in its place, between the two entries.
    QCOMPARE(fixture.fileBytes(), QByteArray("[Lexidor]\n"
                                             "server0=localhost\n"
                                             "port0=2627\n"
                                             "nServers=2\n"
                                             "server1=localhost\n"
                                             "port1=2628\n"));
    QCOMPARE(fixture.serverBoxLines(), (QStringList{"localhost", "localhost"}));
}

// A drop-down list is also chosen from by the first letter of a line.
void ServersDialogTest::typingALetterSelectsAndEnablesDelete() {
    DialogFixture fixture(kThreeServers);
    fixture.serverBox()->setFocus();
    QTest::keyClick(fixture.serverBox(), Qt::Key_C);
    QCOMPARE(fixture.serverBox()->currentText(), QStringLiteral("charlie"));
    // Delete has to follow the change of selection itself, whether it came from a letter, as here,
    // or from the arrow keys, as in selectLine().
    QVERIFY(fixture.button(IDC_DELETE)->isEnabled());
}

// The kept entries move down in order; the keys behind the new count keep the old last entry.
void ServersDialogTest::deleteClosesUpTheEntries() {
    DialogFixture fixture(kThreeServers);
    fixture.selectLine(1);
    QCOMPARE(fixture.serverBox()->currentText(), QStringLiteral("bravo"));
    QVERIFY(fixture.button(IDC_DELETE)->isEnabled());
    fixture.click(IDC_DELETE);
    // Entry 2, charlie with port 2629, is copied to index 1 and the count drops from 3 to 2. Index
    // 2 is then no longer below the count, so the keys left there are not read as a third server.
    QCOMPARE(fixture.fileBytes(), QByteArray("[Lexidor]\n"
                                             "nServers=2\n"
                                             "server0=alpha\n"
                                             "port0=2627\n"
                                             "server1=charlie\n"
                                             "port1=2629\n"
                                             "server2=charlie\n"
                                             "port2=2629\n"));
    QCOMPARE(fixture.serverBoxLines(), (QStringList{"alpha", "charlie"}));
    QCOMPARE(fixture.serverBox()->currentIndex(), -1);
    QCOMPARE(fixture.serverBox()->currentText(), QString());
}

void ServersDialogTest::deleteOfTheOnlyEntry() {
    DialogFixture fixture("[Lexidor]\nnServers=1\nserver0=alpha\nport0=2627\n");
    fixture.selectLine(0);
    fixture.click(IDC_DELETE);
    // With one entry there is nothing to move, so the count is all that changes, from 1 to 0. The
    // old keys stay, and the empty box shows that the count decides, not the keys.
    QCOMPARE(fixture.fileBytes(), QByteArray("[Lexidor]\nnServers=0\nserver0=alpha\nport0=2627\n"));
    QCOMPARE(fixture.serverBox()->count(), 0);
}

// Delete stays enabled after a Delete and after an Add, so these clicks do reach the dialog. What
// must hold the file unchanged is that no line is selected after the box has been filled again.
void ServersDialogTest::deleteWithoutSelectionChangesNothing() {
    DialogFixture fixture(kThreeServers);
    fixture.selectLine(0);
    fixture.click(IDC_DELETE);
    const QByteArray afterDelete = fixture.fileBytes();
    fixture.click(IDC_DELETE);  // right after a Delete: no line is selected
    QCOMPARE(fixture.fileBytes(), afterDelete);

    fixture.add(QStringLiteral("delta"), QStringLiteral("1"));
    const QByteArray afterAdd = fixture.fileBytes();
    fixture.click(IDC_DELETE);  // right after an Add
    QCOMPARE(fixture.fileBytes(), afterAdd);
    QCOMPARE(fixture.serverBoxLines(), (QStringList{"bravo", "charlie", "delta"}));
}

// While the user's file holds no server list, the system-wide file's servers are shown; the
// first change copies them into the user's file, so that none of them goes missing.
void ServersDialogTest::systemServersBecomeTheUsersOnTheFirstAdd() {
    // The user's file exists but has no [Lexidor] section, which is enough for the system-wide
    // list to be shown. The words in the other section must come through the change untouched.
    DialogFixture fixture("[LexidorWords]\nnWords=1\nw0=cat\n", {}, kThreeServers);
    QCOMPARE(fixture.serverBoxLines(), (QStringList{"alpha", "bravo", "charlie"}));
    fixture.add(QStringLiteral("delta"), QStringLiteral("1"));
    // The count stands between port2 and server3: the three system servers were copied with their
    // count first, and only then was delta added as entry 3, turning the count to 4 in place.
    QCOMPARE(fixture.fileBytes(), QByteArray("[LexidorWords]\n"
                                             "nWords=1\n"
                                             "w0=cat\n"
                                             "\n"
                                             "[Lexidor]\n"
                                             "server0=alpha\n"
                                             "port0=2627\n"
                                             "server1=bravo\n"
                                             "port1=2628\n"
                                             "server2=charlie\n"
                                             "port2=2629\n"
                                             "nServers=4\n"
                                             "server3=delta\n"
                                             "port3=1\n"));
    QCOMPARE(fixture.serverBoxLines(), (QStringList{"alpha", "bravo", "charlie", "delta"}));
}

// Deleting every system server leaves the user with none: they do not come back.
void ServersDialogTest::aDeletedSystemServerStaysDeleted() {
    DialogFixture fixture({}, {},
                          "[Lexidor]\nnServers=2\nserver0=alpha\nport0=765\n"
                          "server1=bravo\nport1=2628\n");
    fixture.selectLine(0);
    fixture.click(IDC_DELETE);
    // Both system entries are copied, then alpha is deleted from the copy: bravo moves to index 0,
    // its old keys stay at index 1, and the count goes from 2 to 1.
    QCOMPARE(fixture.fileBytes(), QByteArray("[Lexidor]\n"
                                             "server0=bravo\n"
                                             "port0=2628\n"
                                             "server1=bravo\n"
                                             "port1=2628\n"
                                             "nServers=1\n"));
    QCOMPARE(fixture.serverBoxLines(), (QStringList{"bravo"}));
    fixture.selectLine(0);
    fixture.click(IDC_DELETE);
    QCOMPARE(fixture.serverBoxLines(), QStringList());
    // A count of 0 is a list of its own, though an empty one. If it were taken for a missing list,
    // alpha and bravo would be shown again from the system-wide file.
    QVERIFY(fixture.fileBytes().contains("nServers=0\n"));
}

void ServersDialogTest::addAfterDeleteReplacesStaleKeys() {
    DialogFixture fixture(kThreeServers);
    fixture.selectLine(2);
    fixture.click(IDC_DELETE);
    fixture.add(QStringLiteral("delta"), QStringLiteral("9"));
    // Deleting the last line leaves the count 2 and charlie's keys at index 2. The Add writes to
    // that same index, so the stale lines take delta's values in place, no key appears twice, and
    // the count is 3 again.
    QCOMPARE(fixture.fileBytes(), QByteArray("[Lexidor]\n"
                                             "nServers=3\n"
                                             "server0=alpha\n"
                                             "port0=2627\n"
                                             "server1=bravo\n"
                                             "port1=2628\n"
                                             "server2=delta\n"
                                             "port2=9\n"));
}

// One host with two ports: both entries go, and the count is the number kept, so that the
// stale keys behind them are not counted again.
void ServersDialogTest::deleteDropsEveryEntryOfTheAddress() {
    DialogFixture fixture(
        "[Lexidor]\nnServers=3\nserver0=alpha\nport0=1\nserver1=bravo\nport1=2\n"
        "server2=alpha\nport2=3\n");
    QCOMPARE(fixture.serverBoxLines(), (QStringList{"alpha", "bravo", "alpha"}));
    fixture.selectLine(0);
    fixture.click(IDC_DELETE);
    QCOMPARE(fixture.fileBytes(),
             QByteArray("[Lexidor]\nnServers=1\nserver0=bravo\nport0=2\nserver1=bravo\nport1=2\n"
                        "server2=alpha\nport2=3\n"));
    QCOMPARE(fixture.serverBoxLines(), QStringList{"bravo"});
}

// Another instance took the entry out while this dialog was open: nothing is dropped, and no
// other entry leaves the count.
void ServersDialogTest::deleteOfAnAddressNoLongerInTheFile() {
    DialogFixture fixture(kThreeServers);
    const QByteArray changedElsewhere =
        "[Lexidor]\nnServers=2\nserver0=alpha\nport0=2627\nserver1=charlie\nport1=2629\n";
    fixture.writeFile(changedElsewhere);
    fixture.selectLine(1);
    QCOMPARE(fixture.serverBox()->currentText(), QStringLiteral("bravo"));
    fixture.click(IDC_DELETE);
    QCOMPARE(fixture.fileBytes(), changedElsewhere);
    // The box is read again from the file even though nothing was deleted, so the line that has
    // gone elsewhere disappears here too.
    QCOMPARE(fixture.serverBoxLines(), (QStringList{"alpha", "charlie"}));
}

// Filling the box again clears the selection but leaves the button as it was. An enabled Delete is
// thus no proof of a selected line, and the dialog has to check for one itself.
void ServersDialogTest::deleteKeepsItsStateUntilTheNextSelection() {
    DialogFixture fixture(kThreeServers);
    fixture.selectLine(0);
    QVERIFY(fixture.button(IDC_DELETE)->isEnabled());
    fixture.click(IDC_DELETE);
    QVERIFY(fixture.button(IDC_DELETE)->isEnabled());
    fixture.add(QStringLiteral("delta"), QStringLiteral("1"));
    QVERIFY(fixture.button(IDC_DELETE)->isEnabled());
}

// What the user types is stored as the bytes the lists show again, and found again by Delete.
void ServersDialogTest::addressesTravelAsUtf8() {
    DialogFixture fixture;
    const QString address = QStringLiteral("w\u00f6rter.example");
    fixture.field(IDC_ADDRESS)->insert(address);  // as an input method would
    fixture.type(IDC_PORT, QStringLiteral("2627"));
    fixture.click(IDC_ADD);
    // U+00F6 is the two bytes C3 B6 in UTF-8. The escape \xb6 ends there only because r is not a
    // hexadecimal digit; a letter from a to f behind it would be taken into the number.
    QVERIFY(fixture.fileBytes().contains("server0=w\xc3\xb6rter.example\n"));
    QCOMPARE(fixture.serverBoxLines(), QStringList{address});
    fixture.selectLine(0);
    fixture.click(IDC_DELETE);
    // The count reaches 0 only if the text from the box turns into the same bytes again; otherwise
    // Delete would find no entry, and the count would stay 1.
    QVERIFY(fixture.fileBytes().contains("nServers=0\n"));
}

void ServersDialogTest::memoryErrorLeavesEverythingAsItWas() {
    std::vector<std::size_t> requests;
    // Stands in for an allocation that fails: it notes the size asked for and returns a null
    // pointer. The list of requests is declared before the fixture, so it outlives the dialog that
    // holds a reference to it.
    DialogFixture fixture(kThreeServers, [&requests](std::size_t size) {
        requests.push_back(size);
        return std::unique_ptr<char[]>();
    });
    fixture.selectLine(1);

    QString text;
    QString caption;
    // Starts with a value other than the expected one, so that the comparison fails if no box was
    // opened.
    QMessageBox::Icon icon = QMessageBox::Critical;
    QList<QAbstractButton*> buttons;
    QWidget* owner = nullptr;
    // Does not use AnswerNextBox(), because the icon and the buttons are checked too. Capturing
    // the locals by reference works here, as the box is opened and answered within the click
    // below.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        text = box->text();
        caption = box->windowTitle();
        icon = box->icon();
        buttons = box->buttons();
        owner = box->parentWidget();
        box->button(QMessageBox::Ok)->click();
    });
    fixture.click(IDC_DELETE);

    // One request, of 512 bytes: after the first refusal the dialog gives up and does not ask
    // again.
    QCOMPARE(requests, std::vector<std::size_t>{512});
    QCOMPARE(text, QStringLiteral("Error: not enough memory!"));
    QCOMPARE(caption, QStringLiteral("Memory Error"));
    QCOMPARE(icon, QMessageBox::NoIcon);
    // Only the number of buttons is used; the pointers in the list must not be followed once the
    // box is closed.
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(owner, fixture.dialog.get());
    QCOMPARE(fixture.fileBytes(), kThreeServers);
    QCOMPARE(fixture.serverBoxLines(), (QStringList{"alpha", "bravo", "charlie"}));
    // Unlike after a completed Delete, the box is not filled again and bravo stays selected, so
    // the user can try once more.
    QCOMPARE(fixture.serverBox()->currentText(), QStringLiteral("bravo"));
    QVERIFY(fixture.dialog->isVisible());
}

// Enter in a field or in the server box is the OK command, which closes without adding; Esc
// closes too. Nothing is written at closing.
void ServersDialogTest::closingKeys_data() {
    QTest::addColumn<int>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Enter in the address") << IDC_ADDRESS << int(Qt::Key_Return) << 0;
    QTest::newRow("Enter in the port") << IDC_PORT << int(Qt::Key_Return) << 0;
    // The Enter of the number pad is a key code of its own, so it gets a row beside Key_Return.
    QTest::newRow("keypad Enter in the port")
        << IDC_PORT << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    QTest::newRow("Enter in the server box") << IDC_SERVERCOMBO << int(Qt::Key_Return) << 0;
    QTest::newRow("Esc in the address") << IDC_ADDRESS << int(Qt::Key_Escape) << 0;
    // The focus is in a text field here, yet the key must act as a shortcut and not as a typed
    // letter.
    QTest::newRow("Alt+O") << IDC_PORT << int(Qt::Key_O) << int(Qt::AltModifier);
}

void ServersDialogTest::closingKeys() {
    QFETCH(int, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    DialogFixture fixture(kThreeServers);
    const int result = RunModal(*fixture.dialog, [&] {
        // With both fields filled, Add is enabled, so an Enter that wrongly pressed it would write
        // delta to the file. With empty fields that mistake would go unnoticed.
        fixture.type(IDC_ADDRESS, QStringLiteral("delta"));
        fixture.type(IDC_PORT, QStringLiteral("1"));
        QWidget* target = fixture.dialog->built().control(focus);
        target->setFocus();
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    });
    // The OK command and Esc give the same result, 0, which is distinct from the -1 of
    // RunModal()'s time limit.
    QCOMPARE(result, 0);
    QCOMPARE(fixture.fileBytes(), kThreeServers);
}

// Enter presses the push button that has the focus, so on Add it adds and the dialog stays.
void ServersDialogTest::enterOnAddAddsAndStaysOpen() {
    DialogFixture fixture;
    fixture.type(IDC_ADDRESS, QStringLiteral("localhost"));
    fixture.type(IDC_PORT, QStringLiteral("2627"));
    fixture.button(IDC_ADD)->setFocus();
    QTest::keyClick(fixture.button(IDC_ADD), Qt::Key_Return);
    // No modal loop is needed for this: had Enter been taken as the OK command, the dialog would
    // be hidden by now.
    QVERIFY(fixture.dialog->isVisible());
    QVERIFY(fixture.fileBytes().contains("server0=localhost\n"));
}

// The last column is the return value expected of the procedure. The rows at the end pair a known
// control with a notification that is not its own, since both have to match: a text change
// reported by the Add button is not handled.
void ServersDialogTest::procedureResults_data() {
    QTest::addColumn<unsigned>("message");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("notification");
    QTest::addColumn<bool>("handled");
    QTest::newRow("WM_INITDIALOG") << WM_INITDIALOG << 0 << 0 << true;
    QTest::newRow("a paint message") << 0x000Fu << 0 << 0 << false;
    QTest::newRow("address change") << WM_COMMAND << IDC_ADDRESS << int(EN_CHANGE) << true;
    QTest::newRow("port change") << WM_COMMAND << IDC_PORT << int(EN_CHANGE) << true;
    QTest::newRow("server box selection")
        << WM_COMMAND << IDC_SERVERCOMBO << int(CBN_SELCHANGE) << true;
    // Sent straight to the procedure, so it arrives although the button is disabled while both
    // fields are empty.
    QTest::newRow("Add clicked") << WM_COMMAND << IDC_ADD << int(BN_CLICKED) << true;
    QTest::newRow("unknown button") << WM_COMMAND << 999 << int(BN_CLICKED) << false;
    QTest::newRow("change from a button") << WM_COMMAND << IDC_ADD << int(EN_CHANGE) << false;
    QTest::newRow("selection from a field")
        << WM_COMMAND << IDC_ADDRESS << int(CBN_SELCHANGE) << false;
    QTest::newRow("other notification of the box") << WM_COMMAND << IDC_SERVERCOMBO << 7 << false;
}

void ServersDialogTest::procedureResults() {
    QFETCH(unsigned, message);
    QFETCH(int, id);
    QFETCH(int, notification);
    QFETCH(bool, handled);
    DialogFixture fixture;
    // The id is passed twice, alone as the second argument and packed together with the
    // notification in the third.
    QCOMPARE(fixture.dialog->OPTIONSDLG(message, static_cast<uintptr_t>(id),
                                        MakeCommandParam(id, static_cast<uint16_t>(notification))),
             handled);
    QVERIFY(fixture.dialog->isVisible());
}

void ServersDialogTest::runServersDialogEditsTheGivenFileOverItsOwner() {
    const test_support::ScratchFolder folder;
    const QByteArray path = QByteArray::fromStdString(folder.Path("lexidor.ini"));
    QWidget owner;
    owner.show();
    QWidget* dialogOwner = nullptr;
    // Set before the call that blocks until the dialog is closed. The lambda therefore plays the
    // whole visit of the user, and its last click, on OK, lets RunServersDialog() return.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<ServersDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        dialogOwner = dialog->parentWidget();
        QTest::keyClicks(dialog->built().control(IDC_ADDRESS), QStringLiteral("localhost"));
        QTest::keyClicks(dialog->built().control(IDC_PORT), QStringLiteral("2627"));
        QTest::mouseClick(dialog->built().control(IDC_ADD), Qt::LeftButton);
        QTest::mouseClick(dialog->built().control(IDOK), Qt::LeftButton);
    });
    QCOMPARE(RunServersDialog(&owner, path.constData()), 0);
    QCOMPARE(dialogOwner, &owner);
    QFile file(QString::fromUtf8(path));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("[Lexidor]\nserver0=localhost\nport0=2627\nnServers=1\n"));
}

// The fields keep what was typed when the entry did not reach the file, the file stays as it
// was, and a message box over the dialog says why: the file and the system's reason for a
// failed write, the line break for a text the file cannot keep.
void ServersDialogTest::anAddThatIsNotWrittenKeepsTheFieldsAndSaysWhy_data() {
    QTest::addColumn<profile::WriteStep>("failingStep");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("reason");
    // The reasons come from strerror() because their wording depends on the system. The text is
    // copied into a QString at once, since a later strerror() call may reuse the buffer.
    QTest::newRow("no room on the disk")
        << profile::WriteStep::kWrite << "10.0.0.2"
        << "Settings not saved" << QString::fromUtf8(std::strerror(ENOSPC));
    QTest::newRow("the new file cannot be put in place")
        << profile::WriteStep::kRename << "10.0.0.2"
        << "Settings not saved" << QString::fromUtf8(std::strerror(EIO));
    // No step of writing fails in this row. The address itself is refused, because a line break
    // would split the value over two lines of the file; the box then has another caption.
    QTest::newRow("a line break in the address")
        << profile::WriteStep::kNone << "10.0.0.2\nINDEX thesaurus"
        << "Servers"
        << "line break";
}

void ServersDialogTest::anAddThatIsNotWrittenKeepsTheFieldsAndSaysWhy() {
    QFETCH(profile::WriteStep, failingStep);
    QFETCH(QString, address);
    QFETCH(QString, caption);
    QFETCH(QString, reason);
    DialogFixture fixture(kThreeServers);
    // The field itself keeps one line; the dialog must be safe without that too.
    fixture.field(IDC_ADDRESS)->setValidator(nullptr);
    fixture.field(IDC_ADDRESS)->setText(address);
    fixture.type(IDC_PORT, QStringLiteral("2627"));
    // Set after the fixture has written its file and opened the dialog, so that the fault meets
    // the Add and not the preparation.
    const FailingWrites failing({failingStep, 0, false});

    const std::shared_ptr<AnsweredBox> box = AnswerNextBox();
    fixture.click(IDC_ADD);
    // Checked before the other members, which say nothing if no box was opened. It must open in
    // every row, even though the row before has just ended in a failure.
    QVERIFY(box->shown);
    QCOMPARE(box->caption, caption);
    QVERIFY2(box->text.contains(reason), qPrintable(box->text));
    // A refused line break concerns the typed text and not the file, so the path is asked for only
    // when a write failed.
    if (failingStep != profile::WriteStep::kNone) {
        QVERIFY2(box->text.contains(fixture.path()), qPrintable(box->text));
    }
    QCOMPARE(box->owner, fixture.dialog.get());
    QCOMPARE(fixture.fileBytes(), kThreeServers);
    QCOMPARE(fixture.field(IDC_ADDRESS)->text(), address);
    QCOMPARE(fixture.field(IDC_PORT)->text(), QStringLiteral("2627"));
    // Add stays enabled because the fields were not emptied, so the user can correct the text or
    // simply try again.
    QVERIFY(fixture.button(IDC_ADD)->isEnabled());
    QCOMPARE(fixture.serverBoxLines(), (QStringList{"alpha", "bravo", "charlie"}));
}

void ServersDialogTest::anAddIntoAReadOnlyFolderSaysSo() {
    // File permissions do not bind the superuser, so the Add would succeed and no box would open.
    if (geteuid() == 0) {
        QSKIP("the superuser writes into read-only folders");
    }
    DialogFixture fixture(kThreeServers);
    const QByteArray folder = QFileInfo(fixture.path()).absolutePath().toLocal8Bit();
    // Takes the write permission from the folder, not from the file: the settings stay readable,
    // but no new file can be created beside them or put in their place.
    QCOMPARE(chmod(folder.constData(), 0555), 0);
    const std::shared_ptr<AnsweredBox> box = AnswerNextBox();
    fixture.add(QStringLiteral("10.0.0.2"), QStringLiteral("2627"));
    // Restored before the first check, because a failing check returns from the test at once and
    // would leave a folder whose contents cannot be removed.
    chmod(folder.constData(), 0755);
    QVERIFY(box->shown);
    QVERIFY2(box->text.contains(QString::fromUtf8(std::strerror(EACCES))), qPrintable(box->text));
    QCOMPARE(fixture.fileBytes(), kThreeServers);
    QCOMPARE(fixture.field(IDC_ADDRESS)->text(), QStringLiteral("10.0.0.2"));
}

// A run of failures asks for one click: the first lost change opens the box, the next ones
// are lines on the standard error stream, naming the change, the file and the reason.
void ServersDialogTest::onlyTheFirstLostChangeOfARunOpensABox() {
    DialogFixture fixture(kThreeServers);
    const FailingWrites failing({profile::WriteStep::kRename, 0, false});
    const std::shared_ptr<AnsweredBox> first = AnswerNextBox();
    fixture.add(QStringLiteral("10.0.0.2"), QStringLiteral("2627"));
    QVERIFY(first->shown);

    // Starts after the first box is answered, so the file holds nothing but the output of the
    // second failure.
    CapturedStderr captured;
    const std::shared_ptr<AnsweredBox> second = AnswerNextBox();
    fixture.selectLine(1);
    fixture.click(IDC_DELETE);
    // No box is expected, so no event loop has run since the timer was set. The wait lets it fire
    // here and find nothing, instead of later, inside a box that belongs to another check.
    QTest::qWait(50);
    QVERIFY(!second->shown);
    // The reason is EIO, as for a failing kRename step in the table above.
    const QByteArray line = "lexidor: could not write the deleted server to " +
                            fixture.path().toLocal8Bit() + ": " + std::strerror(EIO) + "\n";
    // Compares the whole captured output, so a second line would fail as well. Text() has given
    // the stream back by the time the comparison can report anything.
    QCOMPARE(captured.Text(), line);
    QCOMPARE(fixture.fileBytes(), kThreeServers);
}

}  // namespace lexidor

// Supplies main() with a QApplication, which widgets need. It stands outside the namespace, hence
// the qualified name. The .moc file is included below it because a class with Q_OBJECT defined in
// a source file needs its generated code in the same translation unit.
QTEST_MAIN(lexidor::ServersDialogTest)
#include "servers_dialog_test.moc"
