// Enter in front of a plain word box: one Enter clicks Define once and goes no further; every
// other key still reaches the word box, and Enter elsewhere is left to the window.

#include "app/filters/input_proc.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace lexidor {
namespace {

// Counts the presses and releases of Enter that reach a widget by propagation.
class EnterCounter : public QObject {
  public:
    int presses = 0;
    int releases = 0;

  protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) {
            return false;
        }
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ++(event->type() == QEvent::KeyPress ? presses : releases);
        }
        return false;
    }
};

void SendKey(QWidget* receiver, QEvent::Type type, Qt::Key key, bool autoRepeat) {
    QKeyEvent event(type, key, Qt::NoModifier, QStringLiteral("\r"), autoRepeat);
    QApplication::sendEvent(receiver, &event);
}

}  // namespace

class InputProcTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void enterClicksDefineOnce_data();
    void enterClicksDefineOnce();
    void clickComesWithTheRelease();
    void heldEnterClicksOnce();
    void releaseWithoutPressHereDoesNotClick();
    void otherKeysReachWordBox();
    void enterElsewhereIsLeftToWindow();
    void destroyedFilterLeavesEnterToWordBox();

  private:
    std::unique_ptr<QWidget> window_;
    QComboBox* wordBox_ = nullptr;
    QLineEdit* otherField_ = nullptr;
    // Stands in for the window's own use of Enter, its OK command.
    QShortcut* okShortcut_ = nullptr;
    int okCommands_ = 0;
    EnterCounter windowKeys_;
    int defineClicks_ = 0;
    std::unique_ptr<InputProc> inputProc_;
};

void InputProcTest::init() {
    window_ = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window_.get());
    wordBox_ = new QComboBox;
    wordBox_->setEditable(true);
    wordBox_->addItems({QStringLiteral("one"), QStringLiteral("two")});
    otherField_ = new QLineEdit;
    layout->addWidget(wordBox_);
    layout->addWidget(otherField_);
    okCommands_ = 0;
    okShortcut_ = new QShortcut(QKeySequence(Qt::Key_Return), window_.get());
    connect(okShortcut_, &QShortcut::activated, this, [this] { ++okCommands_; });
    windowKeys_.presses = windowKeys_.releases = 0;
    window_->installEventFilter(&windowKeys_);
    window_->show();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));

    defineClicks_ = 0;
    inputProc_ = std::make_unique<InputProc>(*wordBox_, [this] { ++defineClicks_; });
    wordBox_->setEditText(QStringLiteral("word"));
    wordBox_->setFocus();
    QVERIFY(wordBox_->hasFocus());
}

void InputProcTest::cleanup() {
    inputProc_.reset();
    window_.reset();
}

void InputProcTest::enterClicksDefineOnce_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
}

void InputProcTest::enterClicksDefineOnce() {
    QFETCH(int, key);
    QFETCH(int, modifiers);

    QTest::keyClick(wordBox_, static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));

    QCOMPARE(defineClicks_, 1);
    QCOMPARE(okCommands_, 0);
    QCOMPARE(windowKeys_.presses, 0);
    QCOMPARE(windowKeys_.releases, 0);
    // The combo box took nothing of it: the text is not added to the list.
    QCOMPARE(wordBox_->count(), 2);
    QCOMPARE(wordBox_->currentText(), QStringLiteral("word"));
}

void InputProcTest::clickComesWithTheRelease() {
    QTest::keyPress(wordBox_, Qt::Key_Return);
    QCOMPARE(defineClicks_, 0);
    QTest::keyRelease(wordBox_, Qt::Key_Return);
    QCOMPARE(defineClicks_, 1);
}

void InputProcTest::heldEnterClicksOnce() {
    SendKey(wordBox_, QEvent::KeyPress, Qt::Key_Return, false);
    for (int repeat = 0; repeat < 3; ++repeat) {
        SendKey(wordBox_, QEvent::KeyRelease, Qt::Key_Return, true);
        SendKey(wordBox_, QEvent::KeyPress, Qt::Key_Return, true);
    }
    QCOMPARE(defineClicks_, 0);
    SendKey(wordBox_, QEvent::KeyRelease, Qt::Key_Return, false);

    QCOMPARE(defineClicks_, 1);
    QCOMPARE(windowKeys_.presses, 0);
    QCOMPARE(windowKeys_.releases, 0);
}

// The release of an Enter pressed elsewhere, such as the one that closed a dialog, may reach
// the word box when the focus comes back to it; it clicks nothing and goes no further.
void InputProcTest::releaseWithoutPressHereDoesNotClick() {
    QTest::keyRelease(wordBox_, Qt::Key_Return);
    QCOMPARE(defineClicks_, 0);

    QTest::keyPress(wordBox_, Qt::Key_Return);
    otherField_->setFocus();
    wordBox_->setFocus();
    QTest::keyRelease(wordBox_, Qt::Key_Return);
    QCOMPARE(defineClicks_, 0);
    QCOMPARE(windowKeys_.releases, 0);

    QTest::keyClick(wordBox_, Qt::Key_Return);
    QCOMPARE(defineClicks_, 1);
}

void InputProcTest::otherKeysReachWordBox() {
    wordBox_->lineEdit()->clear();
    QTest::keyClicks(wordBox_, QStringLiteral("abc"));
    QTest::keyClick(wordBox_, Qt::Key_Backspace);
    QCOMPARE(wordBox_->currentText(), QStringLiteral("ab"));

    // Up and Down still walk the list.
    wordBox_->setCurrentIndex(0);
    QTest::keyClick(wordBox_, Qt::Key_Down);
    QCOMPARE(wordBox_->currentText(), QStringLiteral("two"));

    QCOMPARE(defineClicks_, 0);
}

void InputProcTest::enterElsewhereIsLeftToWindow() {
    otherField_->setFocus();
    QTest::keyClick(otherField_, Qt::Key_Return);

    QCOMPARE(defineClicks_, 0);
    QCOMPARE(okCommands_, 1);
}

// Without the filter the combo box handles Enter itself again, adding its text to the list.
void InputProcTest::destroyedFilterLeavesEnterToWordBox() {
    inputProc_.reset();
    okShortcut_->setEnabled(false);

    QTest::keyClick(wordBox_, Qt::Key_Return);

    QCOMPARE(defineClicks_, 0);
    QCOMPARE(wordBox_->count(), 3);
    QCOMPARE(windowKeys_.presses, 1);
}

}  // namespace lexidor

QTEST_MAIN(lexidor::InputProcTest)
#include "input_proc_test.moc"
