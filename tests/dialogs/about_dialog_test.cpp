// The About dialog as a user meets it: Ok and Enter close it, Escape and close requests do not;
// the open book in its white frame; its place over the owner.

#include "app/about_dialog/about_dialog.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "protocol/window_messages.h"
#include "resources/icons.h"
#include "resources/resource_ids.h"

namespace lexidor {
namespace {

// Runs the dialog modally, doing action once it runs; the result of exec, or -1 when the dialog
// was still open after a second.
int RunModal(AboutDialog& dialog, const std::function<void()>& action) {
    // A zero timer fires only once an event loop runs, which is the one exec starts below; that is
    // how action gets to act on a dialog already running modally.
    QTimer::singleShot(0, &dialog, [&dialog, action] {
        QApplication::setActiveWindow(&dialog);
        (void)QTest::qWaitForWindowActive(&dialog);
        action();
    });
    // Keeps a dialog that ignores its input from hanging the test. With the dialog as context, the
    // timer is dropped when a test ends sooner and destroys it.
    QTimer::singleShot(1000, &dialog, [&dialog] { dialog.done(-1); });
    return dialog.exec();
}

QPushButton* OkButton(const AboutDialog& dialog) {
    return dialog.built().control<QPushButton>(IDOK);
}

}  // namespace

// Qt Test runs each private slot as a test; one with a _data partner runs once for each row of it,
// here with a new dialog each time.
class AboutDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void closes_data();
    void closes();
    void staysOpen_data();
    void staysOpen();
    void focusStartsOnOk();
    void captionWithoutSystemMenu();
    void openBookInsideWhiteFrame();
    void standsAtTemplatePositionOverOwner();
    void procedureLeavesOtherCommandsAlone();
    void runAboutDialogRunsModallyOverItsOwner();
};

// The strings under "how" must match the comparisons in closes(); one that matches none falls
// through to the Alt+O branch.
void AboutDialogTest::closes_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Ok clicked") << "click";
    QTest::newRow("Enter") << "enter";
    QTest::newRow("keypad Enter") << "keypad";
    QTest::newRow("Space on the focused Ok") << "space";
    QTest::newRow("Alt+O") << "mnemonic";
}

void AboutDialogTest::closes() {
    QFETCH(QString, how);
    AboutDialog dialog(nullptr);
    const int result = RunModal(dialog, [&] {
        if (how == QLatin1String("click")) {
            QTest::mouseClick(OkButton(dialog), Qt::LeftButton);
        } else if (how == QLatin1String("enter")) {
            QTest::keyClick(OkButton(dialog), Qt::Key_Return);
        } else if (how == QLatin1String("keypad")) {
            QTest::keyClick(OkButton(dialog), Qt::Key_Enter, Qt::KeypadModifier);
        } else if (how == QLatin1String("space")) {
            QTest::keyClick(OkButton(dialog), Qt::Key_Space);
        } else {
            // Sent to the dialog, not to the button, since a mnemonic has to work wherever the
            // focus is.
            QTest::keyClick(&dialog, Qt::Key_O, Qt::AltModifier);
        }
    });
    // Ok ends the dialog with 0, not with QDialog::Accepted, which is 1; the time-out in RunModal
    // would give -1.
    QCOMPARE(result, 0);
}

void AboutDialogTest::staysOpen_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Escape") << "escape";
    QTest::newRow("close request") << "close";
}

void AboutDialogTest::staysOpen() {
    QFETCH(QString, how);
    AboutDialog dialog(nullptr);
    bool visibleAfter = false;
    // The lambda only records what it sees: a failing QVERIFY inside it would return from the
    // lambda alone, and the test would go on.
    const int result = RunModal(dialog, [&] {
        if (how == QLatin1String("escape")) {
            // QDialog by itself rejects on Escape and on close, ending exec with 0, the same
            // result as Ok; hence the check for -1 below.
            QTest::keyClick(OkButton(dialog), Qt::Key_Escape);
        } else {
            dialog.close();
        }
        visibleAfter = dialog.isVisible();
    });
    QVERIFY(visibleAfter);
    QCOMPARE(result, -1);  // only the test's own time-out ended it
}

void AboutDialogTest::focusStartsOnOk() {
    AboutDialog dialog(nullptr);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(QApplication::focusWidget(), OkButton(dialog));
}

void AboutDialogTest::captionWithoutSystemMenu() {
    AboutDialog dialog(nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("About Lexidor"));
    QVERIFY(dialog.windowFlags() & Qt::WindowTitleHint);
    QVERIFY(!(dialog.windowFlags() & Qt::WindowSystemMenuHint));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
    // Looked at before any exec, which would make the dialog modal by itself.
    QVERIFY(dialog.isModal());
}

void AboutDialogTest::openBookInsideWhiteFrame() {
    AboutDialog dialog(nullptr);
    // The frame and the icon are found by their place in the list of controls, so a change in that
    // order must be followed here.
    const auto& controls = dialog.built().controls();
    QWidget* frame = controls.at(2);
    auto* icon = qobject_cast<QLabel*>(controls.at(3).data());
    QVERIFY(icon != nullptr);
    QCOMPARE(frame->palette().color(QPalette::WindowText), QColor(Qt::white));
    QVERIFY(frame->geometry().contains(icon->geometry()));
    // QRect::contains also holds for equal rectangles; this makes sure the icon is really smaller
    // than its frame.
    QVERIFY(icon->geometry() != frame->geometry());
    // Compared as images, which compare by content; QPixmap has no such comparison.
    QCOMPARE(icon->pixmap().toImage(), LoadIconPixmap(IDI_APP).toImage());
}

void AboutDialogTest::standsAtTemplatePositionOverOwner() {
    QWidget owner;
    owner.setGeometry(200, 150, 600, 400);
    owner.show();
    // Declared after the owner and so destroyed before it; in the other order the owner would
    // delete a child that lives on the stack.
    AboutDialog dialog(&owner);
    const QRect offset = dialog.built().toPixels(kAboutTemplate.x, kAboutTemplate.y, 0, 0);
    // The dialog is never shown here, so its place must be set by the time the constructor
    // returns.
    QCOMPARE(dialog.pos(), owner.mapToGlobal(offset.topLeft()));
    // Without an offset, a dialog put simply at the owner's corner would pass the check above.
    QVERIFY(offset.topLeft() != QPoint(0, 0));
}

void AboutDialogTest::procedureLeavesOtherCommandsAlone() {
    AboutDialog dialog(nullptr);
    dialog.show();
    // The procedure returns false for what it does not handle. These calls come before the one
    // with IDOK, because that one closes the dialog.
    QVERIFY(!dialog.ABOUTDLG(WM_COMMAND, IDCANCEL, MakeCommandParam(IDCANCEL, BN_CLICKED)));
    QVERIFY(!dialog.ABOUTDLG(WM_COMMAND, 999, MakeCommandParam(999, BN_CLICKED)));
    QVERIFY(!dialog.ABOUTDLG(0x000F, 0, 0));
    QVERIFY(dialog.isVisible());
    // Ok closes whatever the notification says.
    QVERIFY(dialog.ABOUTDLG(WM_COMMAND, IDOK, MakeCommandParam(IDOK, 5)));
    QVERIFY(!dialog.isVisible());
}

void AboutDialogTest::runAboutDialogRunsModallyOverItsOwner() {
    QWidget owner;
    owner.show();
    QWidget* dialogOwner = nullptr;
    // RunAboutDialog makes its own dialog and blocks, so the test reaches it from a timer, as the
    // active modal widget. The click on Ok is what lets the call below return.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<AboutDialog*>(QApplication::activeModalWidget());
        if (dialog != nullptr) {
            // Noted while the dialog is open, since the test has no hold on it once the call has
            // returned.
            dialogOwner = dialog->parentWidget();
            QTest::mouseClick(OkButton(*dialog), Qt::LeftButton);
        }
    });
    QCOMPARE(RunAboutDialog(&owner), 0);
    QCOMPARE(dialogOwner, &owner);
}

}  // namespace lexidor

// Makes the QApplication the widgets need and runs the slots. The moc file follows because a class
// with Q_OBJECT in a .cpp file needs its generated code included after its definition.
QTEST_MAIN(lexidor::AboutDialogTest)
#include "about_dialog_test.moc"
