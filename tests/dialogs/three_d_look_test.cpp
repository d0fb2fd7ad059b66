// The 3-D look of the windows: registering it makes it the application's and unregistering gives
// back what was there before; a dialog that has it keeps it through a change of the system
// colours.

#include "app/three_d_look.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QTest>
#include <QWidget>

namespace lexidor {

class ThreeDLookTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QApplication::setStyle(QStringLiteral("Fusion")); }

    void threeDLookRegistersAndUnregisters();
    void colourChangeRestoresDialogPalette();
};

void ThreeDLookTest::threeDLookRegistersAndUnregisters() {
    QApplication::setStyle(QStringLiteral("Windows"));
    RegisterThreeDLook();
    QCOMPARE(QApplication::style()->name(), QStringLiteral("fusion"));
    QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(192, 192, 192));
    QCOMPARE(QApplication::palette().color(QPalette::Base), QColor(Qt::white));
    UnregisterThreeDLook();
    QCOMPARE(QApplication::style()->name(), QStringLiteral("windows"));
    QApplication::setStyle(QStringLiteral("Fusion"));
}

// A dialog that has the look gets it back when the system colours change, whatever was done to
// its palette meanwhile.
void ThreeDLookTest::colourChangeRestoresDialogPalette() {
    RegisterThreeDLook();
    QWidget dialog;
    ApplyThreeDLook(&dialog);
    QVERIFY(dialog.autoFillBackground());
    QPalette changed = dialog.palette();
    changed.setColor(QPalette::Window, Qt::red);
    dialog.setPalette(changed);
    ThreeDColorChange();
    QCOMPARE(dialog.palette().color(QPalette::Window), QColor(192, 192, 192));
    UnregisterThreeDLook();
}

}  // namespace lexidor

QTEST_MAIN(lexidor::ThreeDLookTest)
#include "three_d_look_test.moc"
