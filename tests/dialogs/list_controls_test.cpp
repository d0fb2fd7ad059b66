// The list adapters that FillServerList fills, over the real Qt widgets: like the list
// messages they stand for, filling changes neither the selection nor an editable field's text
// and sends no selection notices. Also the reading of a control's text into a limited buffer.

#include "app/list_controls.h"

#include <QComboBox>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

#include "app/control_text.h"
#include "settings/fill_server_list.h"

namespace lexidor {

// Each test makes its own widget and attaches its signal spy only after the starting state is set,
// so that the spy counts nothing but what the adapter causes.
class ListControlsTest : public QObject {
    Q_OBJECT

  private slots:
    void listBoxFillsWithoutSelecting();
    void dropDownListFillsWithoutSelecting();
    void dropDownListKeepsItsSelectionWhileItemsAreAdded();
    void editableComboKeepsItsFieldText();
    void comboResetEmptiesListAndField();
    void otherMessagesAreIgnored();
    void controlTextIsCutToTheBuffer_data();
    void controlTextIsCutToTheBuffer();
};

void ListControlsTest::listBoxFillsWithoutSelecting() {
    QListWidget list;
    list.addItem(QStringLiteral("old"));
    list.setCurrentRow(0);
    // The reset below takes the current row from 0 to -1, and even that change must reach no
    // listener.
    QSignalSpy rowChanges(&list, &QListWidget::currentRowChanged);
    ListBoxControl control(&list);
    control.SendListMessage(LB_RESETCONTENT, "");
    control.SendListMessage(LB_ADDSTRING, "alpha");
    // The two escaped bytes are the UTF-8 form of the single character U+00F6 expected below. The
    // escape ends at the r, which is no hex digit; a letter from a to f there would be read as
    // part of it.
    control.SendListMessage(LB_ADDSTRING, "w\xc3\xb6rter");
    QCOMPARE(list.count(), 2);
    QCOMPARE(list.item(0)->text(), QStringLiteral("alpha"));
    QCOMPARE(list.item(1)->text(), QStringLiteral("w\u00f6rter"));
    QCOMPARE(list.currentRow(), -1);
    QVERIFY(list.selectedItems().isEmpty());
    QCOMPARE(rowChanges.count(), 0);
}

void ListControlsTest::dropDownListFillsWithoutSelecting() {
    QComboBox combo;
    QSignalSpy indexChanges(&combo, &QComboBox::currentIndexChanged);
    ComboBoxControl control(&combo);
    control.SendListMessage(CB_RESETCONTENT, "");
    control.SendListMessage(CB_ADDSTRING, "alpha");
    control.SendListMessage(CB_ADDSTRING, "bravo");
    QCOMPARE(combo.count(), 2);
    // A plain QComboBox makes the first item added to an empty list current, so -1 after two
    // additions shows that the adapter prevents or undoes this.
    QCOMPARE(combo.currentIndex(), -1);
    QCOMPARE(combo.currentText(), QString());
    QCOMPARE(indexChanges.count(), 0);
}

void ListControlsTest::dropDownListKeepsItsSelectionWhileItemsAreAdded() {
    QComboBox combo;
    combo.addItems({QStringLiteral("alpha"), QStringLiteral("bravo")});
    // The selected line is the second, so a fall back to the first line or to none would show.
    combo.setCurrentIndex(1);
    ComboBoxControl control(&combo);
    control.SendListMessage(CB_ADDSTRING, "charlie");
    QCOMPARE(combo.currentIndex(), 1);
    QCOMPARE(combo.currentText(), QStringLiteral("bravo"));
}

void ListControlsTest::editableComboKeepsItsFieldText() {
    QComboBox combo;
    combo.setEditable(true);
    combo.setEditText(QStringLiteral("typed"));
    QSignalSpy textChanges(&combo, &QComboBox::editTextChanged);
    ComboBoxControl control(&combo);
    // The list is empty before this, the case in which Qt would choose the new item and put its
    // text over what was typed.
    control.SendListMessage(CB_ADDSTRING, "alpha");
    QCOMPARE(combo.count(), 1);
    QCOMPARE(combo.currentIndex(), -1);
    QCOMPARE(combo.currentText(), QStringLiteral("typed"));
    QCOMPARE(textChanges.count(), 0);
}

void ListControlsTest::comboResetEmptiesListAndField() {
    QComboBox combo;
    combo.setEditable(true);
    combo.addItem(QStringLiteral("alpha"));
    combo.setEditText(QStringLiteral("typed"));
    // The adapter is a temporary here; the combo box it works on belongs to the test. Unlike an
    // addition, a reset clears the typed text as well.
    ComboBoxControl(&combo).SendListMessage(CB_RESETCONTENT, "");
    QCOMPARE(combo.count(), 0);
    QCOMPARE(combo.currentText(), QString());
}

// A list box takes no combo-box message and the other way round.
void ListControlsTest::otherMessagesAreIgnored() {
    QListWidget list;
    list.addItem(QStringLiteral("kept"));
    ListBoxControl listControl(&list);
    listControl.SendListMessage(CB_RESETCONTENT, "");
    listControl.SendListMessage(CB_ADDSTRING, "alpha");
    QCOMPARE(list.count(), 1);

    QComboBox combo;
    combo.addItem(QStringLiteral("kept"));
    ComboBoxControl comboControl(&combo);
    comboControl.SendListMessage(LB_RESETCONTENT, "");
    comboControl.SendListMessage(LB_ADDSTRING, "alpha");
    QCOMPARE(combo.count(), 1);
}

// The limit is the size of the buffer in bytes, terminator included, while the expected bytes are
// without the terminator.
void ListControlsTest::controlTextIsCutToTheBuffer_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QString() << 512 << QByteArray();
    QTest::newRow("fits") << QStringLiteral("localhost") << 512 << QByteArray("localhost");
    QTest::newRow("511 bytes fit with the terminator")
        << QString(511, u'a') << 512 << QByteArray(511, 'a');
    // 512 letters and a terminator would need 513 bytes, so one letter goes and 511 stay.
    QTest::newRow("512 bytes are cut to 511") << QString(512, u'a') << 512 << QByteArray(511, 'a');
    // 300 characters make 600 bytes. The limit leaves 511 for text, which holds 255 whole
    // characters in 510 bytes; the last free byte stays unused, since half a character would be
    // invalid UTF-8.
    QTest::newRow("a two-byte character is not cut in half")
        << QString(300, u'\u00f6') << 512 << QString(255, u'\u00f6').toUtf8();
    QTest::newRow("a limit of one leaves room for the terminator only")
        << QStringLiteral("a") << 1 << QByteArray();
    // A limit of 0 needs care of its own: taking one off an unsigned 0 for the terminator would
    // wrap round to a huge length.
    QTest::newRow("no room at all") << QStringLiteral("a") << 0 << QByteArray();
}

void ListControlsTest::controlTextIsCutToTheBuffer() {
    QFETCH(QString, text);
    QFETCH(int, limit);
    QFETCH(QByteArray, bytes);
    // The limit travels as int in the table and becomes a size only here, so the rows must not
    // hold negative numbers. Comparing whole byte arrays checks the length as well as the content.
    QCOMPARE(QByteArray::fromStdString(ControlTextBytes(text, static_cast<std::size_t>(limit))),
             bytes);
}

}  // namespace lexidor

QTEST_MAIN(lexidor::ListControlsTest)
#include "list_controls_test.moc"
