// The fields that do not scroll sideways, in the windows that have them: the Servers dialog's
// address and port and the main window's word box. Typing stops at the field's width, text
// that fits is taken whole, and the program may still set a longer text. Being single-line
// fields, they keep of what comes into them only what stands before its first line break.

#include "app/width_limit.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <memory>

#include "app/main_window.h"
#include "app/servers_dialog.h"
#include "resources/resource_ids.h"
#include "tests/support/scratch_folder.h"

namespace lexidor {

class WidthLimitTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QApplication::setStyle(QStringLiteral("Fusion")); }

    void cleanup() { shown_.reset(); }

    void nonScrollingFieldRefusesTextWiderThanItself_data();
    void nonScrollingFieldRefusesTextWiderThanItself();
    void fieldKeepsTextUpToTheFirstLineBreak_data();
    void fieldKeepsTextUpToTheFirstLineBreak();

  private:
    // Shows the window ("main" or "servers") active and gives its field id, the edit field of
    // the word box for IDC_WORD; nullptr for a control that is no field.
    QLineEdit* ShowField(const QString& window, int id);

    test_support::ScratchFolder folder_;
    std::unique_ptr<QWidget> shown_;
};

QLineEdit* WidthLimitTest::ShowField(const QString& window, int id) {
    QWidget* control = nullptr;
    if (window == QLatin1String("main")) {
        auto main = std::make_unique<MainWindow>();
        control = main->control(id);
        shown_ = std::move(main);
    } else {
        auto servers = std::make_unique<ServersDialog>(nullptr, folder_.Path("lexidor.ini"));
        control = servers->built().control(id);
        shown_ = std::move(servers);
    }
    shown_->show();
    QApplication::setActiveWindow(shown_.get());
    if (!QTest::qWaitForWindowActive(shown_.get())) {
        return nullptr;
    }
    auto* combo = qobject_cast<QComboBox*>(control);
    return combo != nullptr ? combo->lineEdit() : qobject_cast<QLineEdit*>(control);
}

void WidthLimitTest::nonScrollingFieldRefusesTextWiderThanItself_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("id");
    QTest::newRow("port") << "servers" << IDC_PORT;
    QTest::newRow("address") << "servers" << IDC_ADDRESS;
    QTest::newRow("word box") << "main" << IDC_WORD;
}

void WidthLimitTest::nonScrollingFieldRefusesTextWiderThanItself() {
    QFETCH(QString, window);
    QFETCH(int, id);
    QLineEdit* edit = ShowField(window, id);
    QVERIFY(edit != nullptr);
    edit->setFocus();

    QTest::keyClicks(edit, QStringLiteral("2627"));
    QCOMPARE(edit->text(), QStringLiteral("2627"));

    edit->clear();
    const QString typed(200, u'W');
    QTest::keyClicks(edit, typed);
    const QFontMetrics metrics(edit->font());
    QVERIFY(!edit->text().isEmpty());
    QVERIFY(edit->text().size() < typed.size());
    QVERIFY(metrics.horizontalAdvance(edit->text()) <= VisibleTextWidth(edit));
    QVERIFY(metrics.horizontalAdvance(edit->text() + u'W') > VisibleTextWidth(edit));

    edit->setText(typed);
    QCOMPARE(edit->text(), typed);
    QTest::keyClick(edit, Qt::Key_Backspace);  // an edit that makes it narrower is taken
    QCOMPARE(edit->text().size(), typed.size() - 1);
}

// How text reaches a field.
enum class Arrival { kCtrlV, kDropped, kSetByProgram };

// What comes in with a line break is kept up to it, wherever it goes in the field, and the text
// around it stays: two copied transcript lines, a clipboard that holds a second request.
void WidthLimitTest::fieldKeepsTextUpToTheFirstLineBreak_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("arriving");
    QTest::addColumn<Arrival>("arrival");
    QTest::addColumn<QString>("after");

    QTest::newRow("word box, two lines pasted")
        << "main" << IDC_WORD << "" << 0 << "cold adj.\nch" << Arrival::kCtrlV << "cold adj.";
    QTest::newRow("word box, CR LF pasted into its middle")
        << "main" << IDC_WORD << "ab" << 1 << "cat\r\nQUIT" << Arrival::kCtrlV << "acatb";
    QTest::newRow("word box, index switch pasted")
        << "main" << IDC_WORD << "" << 0 << "cold\nINDEX thesaurus" << Arrival::kCtrlV << "cold";
    QTest::newRow("word box, dropped")
        << "main" << IDC_WORD << "" << 0 << "ice\r\ncream" << Arrival::kDropped << "ice";
    QTest::newRow("word box, set by the program")
        << "main" << IDC_WORD << "old" << 3 << "cat\r\nQUIT" << Arrival::kSetByProgram << "cat";
    QTest::newRow("word box, first line wider than the field")
        << "main" << IDC_WORD << "" << 0 << QString(200, u'W') + "\nx" << Arrival::kCtrlV
        << QString(200, u'W');

    QTest::newRow("address, two lines pasted")
        << "servers" << IDC_ADDRESS << "" << 0 << "10.0.0.2\nINDEX thesaurus" << Arrival::kCtrlV
        << "10.0.0.2";
    QTest::newRow("address, line break first")
        << "servers" << IDC_ADDRESS << "host" << 4 << "\nrest" << Arrival::kCtrlV << "host";
    QTest::newRow("address, lone CR")
        << "servers" << IDC_ADDRESS << "" << 0 << "a\rb" << Arrival::kCtrlV << "a";
    QTest::newRow("port, CR LF pasted") << "servers" << IDC_PORT << "" << 0 << "7650\r\n"
                                        << Arrival::kCtrlV << "7650";
    QTest::newRow("port, dropped")
        << "servers" << IDC_PORT << "" << 0 << "7650\n1" << Arrival::kDropped << "7650";
    QTest::newRow("port, set by the program") << "servers" << IDC_PORT << "" << 0 << "2627\n"
                                              << Arrival::kSetByProgram << "2627";
}

void WidthLimitTest::fieldKeepsTextUpToTheFirstLineBreak() {
    QFETCH(QString, window);
    QFETCH(int, id);
    QFETCH(QString, before);
    QFETCH(int, caret);
    QFETCH(QString, arriving);
    QFETCH(Arrival, arrival);
    QFETCH(QString, after);
    QLineEdit* edit = ShowField(window, id);
    QVERIFY(edit != nullptr);
    edit->setFocus();
    edit->setText(before);
    edit->setCursorPosition(caret);

    switch (arrival) {
        case Arrival::kCtrlV:
            QApplication::clipboard()->setText(arriving);
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            break;
        case Arrival::kDropped: {
            QMimeData data;
            data.setText(arriving);
            const QPoint end(edit->width() - 1, edit->height() / 2);
            QDragEnterEvent enter(end, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(edit, &enter);
            QDropEvent drop(end, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(edit, &drop);
            break;
        }
        case Arrival::kSetByProgram:
            edit->setText(arriving);
            break;
    }
    QCOMPARE(edit->text(), after);
}

}  // namespace lexidor

QTEST_MAIN(lexidor::WidthLimitTest)
#include "width_limit_test.moc"
