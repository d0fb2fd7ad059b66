// The program's start-up, message loop and shutdown on real settings files: what the window
// shows after the start-up, the Servers dialog when no server is configured, the two sockets
// message boxes, and exactly what the window's destruction writes.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/main_window.h"
#include "app/servers_dialog.h"
#include "resources/resource_ids.h"
#include "settings/settings_file.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/stand_in_server.h"

namespace lexidor::test_support {
namespace {

// Items come back in list order, index 0 first, so a comparison with the result checks the order
// of the history as well as its content. An empty box gives an empty list.
QStringList HistoryOf(LexidorProgram& program) {
    QStringList items;
    for (int i = 0; i < program.wordBox()->count(); ++i) {
        items << program.wordBox()->itemText(i);
    }
    return items;
}

// Where the window stands when no usable position is stored. The expected point goes through the
// window's own conversion instead of being fixed in pixels, so it follows the scale the window was
// built with. Width and height are zero because only the corner is used.
QPoint TemplatePosition(LexidorProgram& program) {
    return program.window().built().toPixels(10, 19, 0, 0).topLeft();
}

// Words("old", 2) gives the section header, nWords=2, w0=old0 and w1=old1. The text opens a
// section of its own, so it has to follow every [Lexidor] key in a file.
std::string Words(const char* prefix, int count) {
    std::string text = "[LexidorWords]\nnWords=" + std::to_string(count) + "\n";
    for (int i = 0; i < count; ++i) {
        text += "w" + std::to_string(i) + "=" + prefix + std::to_string(i) + "\n";
    }
    return text;
}

}  // namespace

// Each test writes its own settings file and starts its own program, so none depends on what
// another left behind. A slot whose name ends in _data supplies the rows for the test of the same
// name.
class StartupTest : public QObject {
    Q_OBJECT

  private slots:
    void withoutSettingsTheServersDialogOpensOverTheShownWindow() {
        SettingsFile settings;
        bool windowShownFirst = false;
        bool serversDialog = false;
        // Has to exist before Start: the dialog opens during the start-up, and Start returns only
        // once the dialog has been answered. The handler records what it sees in the flags above,
        // which are checked afterwards.
        OnNextModal addAServer([&](QWidget& modal) {
            auto* dialog = qobject_cast<ServersDialog*>(&modal);
            serversDialog = dialog != nullptr;
            windowShownFirst = modal.parentWidget() != nullptr && modal.parentWidget()->isVisible();
            if (dialog != nullptr) {
                QTest::keyClicks(dialog->built().control<QLineEdit>(IDC_ADDRESS), "127.0.0.1");
                QTest::keyClicks(dialog->built().control<QLineEdit>(IDC_PORT), "2628");
                dialog->built().control<QPushButton>(IDC_ADD)->click();
            }
            // Pressed whatever kind of dialog came up. An unexpected one is closed too, and the
            // test then fails at the checks below instead of waiting inside the dialog.
            PressOk(modal);
        });
        std::unique_ptr<LexidorProgram> program = Start(settings);
        QVERIFY(addAServer.Ran());
        QVERIFY(serversDialog);
        QVERIFY(windowShownFirst);
        QVERIFY(program->ReadyForMessageLoop());

        // The list is filled again after the dialog, with nothing selected.
        QListWidget* servers = program->window().serverList();
        QCOMPARE(servers->count(), 1);
        QCOMPARE(servers->item(0)->text(), QStringLiteral("127.0.0.1"));
        QVERIFY(servers->selectedItems().isEmpty());

        // Defaults for everything else.
        QCOMPARE(program->window().pos(), TemplatePosition(*program));
        QVERIFY(!program->window().noIndexBox()->isChecked());
        QVERIFY(program->window().button(IDC_THESAURUS)->isEnabled());
        QCOMPARE(program->wordBox()->count(), 0);
        QCOMPARE(program->wordBox()->currentText(), QString());
        QCOMPARE(program->window().statusLine()->text(), QStringLiteral("Text"));
    }

    // Eighty words is more than the 50 that the window's destruction writes, so this also shows
    // that loading is not held to that limit.
    void theStoredPositionOptionAndEightyWordsComeBack() {
        SettingsFile settings;
        settings.Write(
            "[Lexidor]\nxpos=123\nypos=45\nnoINDEX=1\nnServers=1\nserver0=127.0.0.1\n"
            "port0=2628\n" +
            Words("word", 80));
        // A guard: should a dialog open after all, it is dismissed so that Start can return, and
        // the check on Ran reports it.
        OnNextModal noDialogExpected([](QWidget& modal) { PressOk(modal); });
        std::unique_ptr<LexidorProgram> program = Start(settings);
        QVERIFY(!noDialogExpected.Ran());

        QCOMPARE(program->window().pos(), QPoint(123, 45));
        QVERIFY(program->window().noIndexBox()->isChecked());
        // The stored option acts on more than its check box: with noINDEX=1 the thesaurus button
        // is disabled, while without settings it is enabled.
        QVERIFY(!program->window().button(IDC_THESAURUS)->isEnabled());
        const QStringList history = HistoryOf(*program);
        QCOMPARE(history.size(), 80);
        QCOMPARE(history.first(), QStringLiteral("word0"));
        QCOMPARE(history.last(), QStringLiteral("word79"));
        // Loading the list leaves the field empty and nothing chosen.
        QCOMPARE(program->wordBox()->currentText(), QString());
        QCOMPARE(program->window().serverList()->count(), 1);
    }

    void storedStateIsTakenOnlyWhenWhole_data() {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<bool>("templatePosition");
        QTest::addColumn<QStringList>("history");

        // Every row names a server, since the Servers dialog would otherwise open and nothing here
        // answers it. The text has no section header, so it must directly follow the [Lexidor]
        // keys.
        const QString server = QStringLiteral("nServers=1\nserver0=127.0.0.1\n");
        QTest::newRow("xpos without ypos")
            << "[Lexidor]\nxpos=100\n" + server << true << QStringList{};
        // A coordinate of -1 counts as not stored, and the position is taken as a pair: the valid
        // xpos=100 is dropped along with it.
        QTest::newRow("ypos of -1")
            << "[Lexidor]\nxpos=100\nypos=-1\n" + server << true << QStringList{};
        QTest::newRow("xpos of -1")
            << "[Lexidor]\nxpos=-1\nypos=100\n" + server << true << QStringList{};
        // An empty word is skipped without ending the read: w2 is still loaded, and the history
        // closes up to two items.
        QTest::newRow("second of three words empty")
            << "[Lexidor]\n" + server + "[LexidorWords]\nnWords=3\nw0=first\nw1=\nw2=third\n"
            << true << QStringList{"first", "third"};
        // nWords bounds the read, so w1 is ignored although it is in the file.
        QTest::newRow("count below the words stored")
            << "[Lexidor]\n" + server + "[LexidorWords]\nnWords=1\nw0=first\nw1=second\n"
            << true << QStringList{"first"};
        QTest::newRow("negative count")
            << "[Lexidor]\n" + server + "[LexidorWords]\nnWords=-4\nw0=first\n"
            << true << QStringList{};
    }
    void storedStateIsTakenOnlyWhenWhole() {
        QFETCH(QString, settings);
        QFETCH(bool, templatePosition);
        QFETCH(QStringList, history);
        SettingsFile file;
        file.Write(settings.toStdString());
        std::unique_ptr<LexidorProgram> program = Start(file);
        QCOMPARE(program->window().pos() == TemplatePosition(*program), templatePosition);
        QCOMPARE(HistoryOf(*program), history);
    }

    // The cleanUps column holds the rule for releasing the sockets: a start that failed owes no
    // clean-up call, while one that succeeded but granted the wrong version owes exactly one.
    void socketsThatCannotBeStartedEndTheStartUp_data() {
        QTest::addColumn<int>("startResult");
        QTest::addColumn<int>("grantedVersion");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("cleanUps");

        QTest::newRow("no sockets layer")
            << 10091 << 0 << QStringLiteral("Could not find winsock.dll!") << 0;
        // The granted version has its major number in the low byte and its minor number in the
        // high byte, so 0x0001 is 1.0 and 0x0100 is 0.1. The program asks for 0x0101, version 1.1,
        // and refuses a higher version just as it does a lower one.
        QTest::newRow("version 1.0 granted")
            << 0 << 0x0001 << QStringLiteral("Wrong winsock version") << 1;
        QTest::newRow("version 2.2 granted")
            << 0 << 0x0202 << QStringLiteral("Wrong winsock version") << 1;
        QTest::newRow("version 0.1 granted")
            << 0 << 0x0100 << QStringLiteral("Wrong winsock version") << 1;
    }
    void socketsThatCannotBeStartedEndTheStartUp() {
        QFETCH(int, startResult);
        QFETCH(int, grantedVersion);
        QFETCH(QString, message);
        QFETCH(int, cleanUps);

        SettingsFile settings;
        // With a server on file, an empty server list at the end can only mean that the start-up
        // stopped before filling it.
        settings.Write(OneServer(2628));
        int cleanUpCount = 0;
        StartupOptions options;
        options.iniPath = settings.Path();
        options.startSockets = [&](uint16_t requested, wsock::WSADATA* data) {
            // A request for anything but 1.1 gets a failure and no version, in place of the row's
            // values.
            if (requested != 0x0101) {
                return -1;
            }
            data->wVersion = static_cast<uint16_t>(grantedVersion);
            return startResult;
        };
        // The comma expression counts the call and returns 0, the sockets layer's success value.
        // The counter is declared before the program and so outlives it, which matters because the
        // program may still call this while being destroyed.
        options.cleanUpSockets = [&] { return ++cleanUpCount, 0; };

        // The box's properties are copied out while it is open, because it is examined only after
        // the start-up has returned. The owner is kept just to compare its address.
        QString text, caption;
        int buttons = 0;
        bool noIcon = false;
        QWidget* owner = nullptr;
        OnNextModal readTheBox([&](QWidget& modal) {
            if (auto* box = qobject_cast<QMessageBox*>(&modal)) {
                text = box->text();
                caption = box->windowTitle();
                buttons = int(box->buttons().size());
                noIcon = box->icon() == QMessageBox::NoIcon;
                owner = box->parentWidget();
            }
            PressOk(modal);
        });
        std::unique_ptr<LexidorProgram> program = StartLexidor(options);
        QVERIFY(readTheBox.Ran());
        QCOMPARE(text, message);
        QCOMPARE(caption, QStringLiteral("Winsock Error"));
        QCOMPARE(buttons, 1);
        QVERIFY(noIcon);
        QVERIFY(owner == &program->window());
        QVERIFY(!program->ReadyForMessageLoop());
        // The start-up ended before the server list.
        QCOMPARE(program->window().serverList()->count(), 0);

        // The clean-up count is checked only after the program is gone, so a call made during its
        // destruction is included, and a second one would show.
        program.reset();
        QCOMPARE(cleanUpCount, cleanUps);
        QCOMPARE(settings.Read(), OneServer(2628));  // nothing saved
    }

    void theWindowsDestructionWritesExactlyItsKeys_data() {
        QTest::addColumn<bool>("minimized");
        QTest::newRow("normal window") << false;
        QTest::newRow("minimized window") << true;
    }
    void theWindowsDestructionWritesExactlyItsKeys() {
        QFETCH(bool, minimized);
        // Position, option and word count all differ from what the test sets later, so each value
        // that is saved, or deliberately left alone, can be told apart in the file.
        const std::string before =
            "[Lexidor]\nxpos=10\nypos=20\nnoINDEX=0\nnServers=1\n"
            "server0=127.0.0.1\nport0=2628\n" +
            Words("old", 60);
        SettingsFile settings;
        settings.Write(before);
        std::unique_ptr<LexidorProgram> program = Start(settings);
        program->window().move(123, 45);
        // The new item goes in front of the 60 loaded ones, making 61, of which only the first 50
        // are saved.
        program->host().InsertHistoryItem(0, "fresh");
        QTest::mouseClick(program->window().noIndexBox(), Qt::LeftButton);
        if (minimized) {
            program->window().showMinimized();
            // The window system may minimize the window some time after the request, so the test
            // waits for the state before closing. A minimized window leaves the stored position as
            // it was, hence 10 and 20 in the expected text.
            QTRY_VERIFY(program->window().isMinimized());
        }
        program->window().close();  // as the system menu's Close
        QVERIFY(program->QuitRequested());
        QVERIFY(!program->window().isVisible());

        // Newest first, the first 50 items: fresh, then old0 to old48. Keys past nWords stay.
        std::string expected = std::string("[Lexidor]\n") +
                               (minimized ? "xpos=10\nypos=20\n" : "xpos=123\nypos=45\n") +
                               "noINDEX=1\nnServers=1\nserver0=127.0.0.1\nport0=2628\n"
                               "[LexidorWords]\nnWords=50\nw0=fresh\n";
        // Entries 1 to 49 are shifted by one: w1 is old0 and w49 is old48. From w50 on the earlier
        // keys are untouched, so w50 is still old50 and w59 is old59. The word old49 is gone,
        // since its key w49 was overwritten.
        for (int i = 1; i < 60; ++i) {
            const int old = i < 50 ? i - 1 : i;
            expected += "w" + std::to_string(i) + "=old" + std::to_string(old) + "\n";
        }
        // Read while the program object still exists, so the saving must already have happened
        // when the window closed. The whole text is compared, including the order of the keys.
        QCOMPARE(QByteArray::fromStdString(settings.Read()), QByteArray::fromStdString(expected));
    }

    void theMessageLoopRunsUntilTheWindowIsDestroyed() {
        SettingsFile settings;
        settings.Write(OneServer(2628));
        std::unique_ptr<LexidorProgram> program = Start(settings);
        bool stillRunningAfterAnotherEvent = false;
        // Queued before the loop starts and run by its first turn. Reaching the lambda shows that
        // the loop handles events, and the flag shows that no quit was pending until the button
        // was clicked.
        QTimer::singleShot(0, [&] {
            stillRunningAfterAnotherEvent = !program->QuitRequested();
            program->window().button(IDC_QUIT)->click();
        });
        QCOMPARE(program->RunMessageLoop(), 0);
        QVERIFY(stillRunningAfterAnotherEvent);
        QVERIFY(program->QuitRequested());
    }

    // A system-wide file that names a server spares a new user the Servers dialog; the lookup
    // goes to its server, and the user's file gets no server list of its own.
    void systemServersStandInWhileTheUsersFileNamesNone() {
        StandInServer server;
        SettingsFile settings, system;
        // The user's file exists and has words but no nServers key, which is the condition for
        // taking the servers from the system-wide file.
        settings.Write(Words("old", 1));
        system.Write(OneServer(server.Port()));
        OnNextModal noDialogExpected([](QWidget& modal) { PressOk(modal); });
        StartupOptions options;
        options.iniPath = settings.Path();
        options.systemIniPath = system.Path();
        std::unique_ptr<LexidorProgram> program = StartLexidor(std::move(options));
        QVERIFY(!noDialogExpected.Ran());
        QCOMPARE(program->window().serverList()->count(), 1);
        QCOMPARE(program->window().serverList()->item(0)->text(), QStringLiteral("127.0.0.1"));

        program->host().SetWordBoxText("apple");
        program->window().button(IDC_DEFINE)->click();
        // The wait is given only the length of the two request lines, 18 + 14 = 32 bytes. Their
        // arrival proves that the lookup reached the server named in the system file.
        QVERIFY(server.WaitForReceived(std::string("INDEX dictionary\r\nDEFINE apple\r\n").size()));
        program->window().close();
        program.reset();
        // Checked after both the close and the program's destruction, so nothing can write to the
        // file later. Servers taken from the system file must not be copied into the user's.
        QVERIFY(settings.Read().find("nServers") == std::string::npos);
        QCOMPARE(system.Read(), OneServer(server.Port()));
    }

    void aConnectionLeftOpenAtCloseIsClosedAfterTheLoopWithoutAWord() {
        StandInServer server;
        SettingsFile settings;
        settings.Write(OneServer(server.Port()));
        std::unique_ptr<LexidorProgram> program = Start(settings);
        program->host().SetWordBoxText("apple");
        program->window().button(IDC_DEFINE)->click();
        QVERIFY(server.WaitForReceived(std::string("INDEX dictionary\r\nDEFINE apple\r\n").size()));
        // Taken once the request has arrived, with the connection open, as the text that closing
        // the window must leave unchanged.
        const QString transcript = Transcript(*program);

        program->window().close();
        QVERIFY(program->core().connection.serverSocket() != -1);  // the loop has not ended yet
        QCOMPARE(Transcript(*program), transcript);
        // Destroying the program is what closes the socket, and only then can the server see the
        // connection end. The transcript has to be compared before this, while the window still
        // exists.
        program.reset();
        QVERIFY(server.WaitForClosed(1));
        // One connection in all: the shutdown did not open another.
        QCOMPARE(server.Accepted(), 1);
    }
};

}  // namespace lexidor::test_support

// Supplies a main that creates the QApplication the widgets need and runs the private slots in the
// order they are declared.
QTEST_MAIN(lexidor::test_support::StartupTest)
#include "startup_test.moc"
