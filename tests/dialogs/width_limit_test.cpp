// The fields that do not scroll sideways, in the windows that have them: the Servers dialog's
// address and port and the main window's word box. Typing stops at the field's width, text
// that fits is taken whole, and the program may still set a longer text.

#include "app/width_limit.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/main_window.h"
#include "app/servers_dialog.h"
#include "resources/resource_ids.h"

namespace lexidor {

class WidthLimitTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QApplication::setStyle(QStringLiteral("Fusion")); }

    void nonScrollingFieldRefusesTextWiderThanItself_data();
    void nonScrollingFieldRefusesTextWiderThanItself();

  private:
    QTemporaryDir folder_;
};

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
    std::unique_ptr<QWidget> shown;
    QWidget* control = nullptr;
    if (window == QLatin1String("main")) {
        auto main = std::make_unique<MainWindow>();
        control = main->control(id);
        shown = std::move(main);
    } else {
        auto servers = std::make_unique<ServersDialog>(
            nullptr, folder_.filePath(QStringLiteral("lexidor.ini")).toStdString());
        control = servers->built().control(id);
        shown = std::move(servers);
    }
    shown->show();
    QApplication::setActiveWindow(shown.get());
    QVERIFY(QTest::qWaitForWindowActive(shown.get()));
    auto* combo = qobject_cast<QComboBox*>(control);
    QLineEdit* edit = combo != nullptr ? combo->lineEdit() : qobject_cast<QLineEdit*>(control);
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

}  // namespace lexidor

QTEST_MAIN(lexidor::WidthLimitTest)
#include "width_limit_test.moc"
