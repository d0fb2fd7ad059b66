// The builder against the three templates: which widget each control becomes, where it stands
// in pixels of the template's font, Tab order, mnemonics, the default button and what assistive
// technology reads. Also the fallback font and the icons.

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "resources/dialog_builder.h"
#include "resources/dialog_template.h"
#include "resources/icons.h"
#include "resources/resource_ids.h"

namespace lexidor {
namespace {

// Any name but "main" and "servers" gives the About template, so the data rows must spell those
// two exactly.
const DialogTemplate* TemplateNamed(const QString& name) {
    if (name == QLatin1String("main")) {
        return &kMainWindowTemplate;
    }
    if (name == QLatin1String("servers")) {
        return &kServersTemplate;
    }
    return &kAboutTemplate;
}

// A window built from a template, shown and active so that keys and focus work as for a user.
struct ShownDialog {
    // The builder puts its widgets into form, so form has to exist before built. Members are
    // initialised in the order they are declared, whatever the order of this list.
    explicit ShownDialog(const DialogTemplate& dialogTemplate)
        : form(std::make_unique<QWidget>()), built(dialogTemplate, form.get()) {
        form->show();
        // Activation can arrive later than the request, hence the wait after it. The wait's result
        // is dropped: without an active window the tests fail at their own focus and click checks.
        QApplication::setActiveWindow(form.get());
        (void)QTest::qWaitForWindowActive(form.get());
    }
    // Declared before built, so it is created first and destroyed last.
    std::unique_ptr<QWidget> form;
    BuiltDialog built;
};

// The id of the control that is widget or contains it, because the focus can sit on a child inside
// a control. Ids the dialog does not have give a null control and are passed over. The result is
// -1 when no listed control matches, so a new control that can take the focus needs its id in this
// list.
int IdOf(const BuiltDialog& built, const QWidget* widget) {
    for (const int id :
         {IDOK,         IDC_STATUS,      IDC_WORD,      IDC_OUTPUT,  IDC_SERVERLIST, IDC_DEFINE,
          IDC_COMPLETE, IDC_ENDINGS,     IDC_THESAURUS, IDC_SERVERS, IDC_ABOUT,      IDC_QUIT,
          IDC_WORDLIST, IDC_NOINDEX,     IDC_COPY,      IDC_PASTE,   IDC_ADDRESS,    IDC_PORT,
          IDC_ADD,      IDC_SERVERCOMBO, IDC_DELETE}) {
        QWidget* control = built.control(id);
        if (control != nullptr && (control == widget || control->isAncestorOf(widget))) {
            return id;
        }
    }
    return -1;
}

QString AccessibleText(QWidget* widget, QAccessible::Text which) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible != nullptr ? accessible->text(which) : QStringLiteral("<none>");
}

// Whether unitX and unitY are the base units of font: the average width of its 52 letters to
// the nearest pixel, a half rounding up, and the height of its line. Worked out in whole numbers.
bool AreBaseUnitsOf(int unitX, int unitY, const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // With letters 338 pixels wide in all, the average is 6.5 and must round to 7: 338 - 364 is
    // -26, which is let in. For 6 the overshoot is 26, which is not.
    const int overshoot = letters - 52 * unitX;
    return -26 <= overshoot && overshoot < 26 && unitY == metrics.height();
}

// Whether pixels is the whole number nearest to dialogUnits / perBaseUnit base units of
// baseUnit pixels each, a half rounding up: the true length lies within half a pixel below or
// less than half a pixel above. Worked out in whole numbers.
bool IsNearestPixel(int pixels, int dialogUnits, int baseUnit, int perBaseUnit) {
    // 10 dialog units across at a base unit of 7 are 17.5 pixels, so 18 is right: the overshoot is
    // 70 - 72 = -2, and -4 <= -4 holds. For 17 it is 2, and 4 < 4 fails.
    const int overshoot = dialogUnits * baseUnit - perBaseUnit * pixels;
    return -perBaseUnit <= 2 * overshoot && 2 * overshoot < perBaseUnit;
}

// Whether rect is the control's place in pixels of the built dialog: four dialog units across
// make one base unit, eight down make one.
bool IsInPixels(const QRect& rect, const ControlTemplate& control, const BuiltDialog& built) {
    // Position and size are rounded each for itself. The right edge is therefore x plus the
    // rounded width, which can differ by a pixel from rounding the edge's own dialog units.
    const int unitX = built.baseUnitX();
    const int unitY = built.baseUnitY();
    return IsNearestPixel(rect.x(), control.x, unitX, 4) &&
           IsNearestPixel(rect.y(), control.y, unitY, 8) &&
           IsNearestPixel(rect.width(), control.width, unitX, 4) &&
           IsNearestPixel(rect.height(), control.height, unitY, 8);
}

// This is the builder's own conversion, so it proves nothing alone. geometryInDialogUnits first
// holds the result against IsInPixels, which does the sum independently, and then compares widgets
// with it.
QRect PixelsOf(const ControlTemplate& control, const BuiltDialog& built) {
    return built.toPixels(control.x, control.y, control.width, control.height);
}

// An installed family other than the one the fallback gives, so that a template naming it shows
// whether the named font is really taken.
QString InstalledFamilyOtherThanFallback() {
    // Asks for a family that does not exist to learn which one the fallback really gives. A
    // candidate must differ from that and must also resolve to itself, since an installed name can
    // be an alias that the font system answers with another family. The result is empty when
    // nothing qualifies, and the caller then skips its test.
    const QString fallback = QFontInfo(DialogFont("Lexidor No Such Family", 8)).family();
    for (const QString& family : QFontDatabase::families()) {
        if (family.compare(fallback, Qt::CaseInsensitive) != 0 &&
            QFontInfo(QFont(family, 8)).family().compare(family, Qt::CaseInsensitive) == 0) {
            return family;
        }
    }
    return {};
}

}  // namespace

// Qt Test runs the private slots as test functions. A slot ending in _data is not a test: it fills
// the table for the slot of the same name, which then runs once for each row and reads the columns
// with QFETCH.
class BuilderTest : public QObject {
    Q_OBJECT

  private slots:
    // Runs once before the tests. Size hints, frame widths and popups depend on the style, so one
    // fixed style keeps the measurements from changing with the desktop.
    void initTestCase() { QApplication::setStyle(QStringLiteral("Fusion")); }

    void controlKinds_data();
    void controlKinds();
    void geometryInDialogUnits_data();
    void geometryInDialogUnits();
    void namedFontIsUsedWhenInstalled();
    void wholeBaseUnitsNeedNoRounding();
    void missingFontFallsBackToSystemSansOfSameSize();
    void tabOrderFollowsTemplateOrder_data();
    void tabOrderFollowsTemplateOrder();
    void mnemonicsClickTheirButton_data();
    void mnemonicsClickTheirButton();
    void onlyDefineIsDefaultButton();
    void accessibleNamesAndDescriptions_data();
    void accessibleNamesAndDescriptions();
    void statusLineNameFollowsItsText();
    void comboBoxListOpensAsWideAsItsWidestItem_data();
    void comboBoxListOpensAsWideAsItsWidestItem();
    void iconsAreTwoDifferentBooks();
};

// Each control becomes the widget a user expects of its kind and style.
void BuilderTest::controlKinds_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("text");

    QTest::newRow("status line") << "main" << IDC_STATUS << "QLabel"
                                 << "Text";
    QTest::newRow("word box") << "main" << IDC_WORD << "QComboBox"
                              << "";
    QTest::newRow("output pane") << "main" << IDC_OUTPUT << "QPlainTextEdit"
                                 << "";
    QTest::newRow("server list") << "main" << IDC_SERVERLIST << "QListWidget"
                                 << "";
    QTest::newRow("word list") << "main" << IDC_WORDLIST << "QComboBox"
                               << "";
    // Button texts are expected with their ampersand, which marks the mnemonic and is not drawn as
    // a character.
    QTest::newRow("Define") << "main" << IDC_DEFINE << "QPushButton"
                            << "&Define";
    QTest::newRow("Endings") << "main" << IDC_ENDINGS << "QPushButton"
                             << "&Endings";
    QTest::newRow("Thesaurus") << "main" << IDC_THESAURUS << "QPushButton"
                               << "&Thesaurus";
    QTest::newRow("Complete") << "main" << IDC_COMPLETE << "QPushButton"
                              << "&Complete";
    QTest::newRow("Servers") << "main" << IDC_SERVERS << "QPushButton"
                             << "&Servers";
    QTest::newRow("no INDEX") << "main" << IDC_NOINDEX << "QCheckBox"
                              << "no INDEX";
    QTest::newRow("Copy") << "main" << IDC_COPY << "QPushButton"
                          << "Copy";
    QTest::newRow("Paste") << "main" << IDC_PASTE << "QPushButton"
                           << "Paste";
    QTest::newRow("About") << "main" << IDC_ABOUT << "QPushButton"
                           << "&About";
    QTest::newRow("Quit") << "main" << IDC_QUIT << "QPushButton"
                          << "&Quit";
    QTest::newRow("address") << "servers" << IDC_ADDRESS << "QLineEdit"
                             << "";
    QTest::newRow("port") << "servers" << IDC_PORT << "QLineEdit"
                          << "";
    QTest::newRow("Add") << "servers" << IDC_ADD << "QPushButton"
                         << "&Add";
    QTest::newRow("servers Ok") << "servers" << IDOK << "QPushButton"
                                << "&Ok";
    QTest::newRow("server box") << "servers" << IDC_SERVERCOMBO << "QComboBox"
                                << "";
    QTest::newRow("Delete") << "servers" << IDC_DELETE << "QPushButton"
                            << "Delete";
    QTest::newRow("about Ok") << "about" << IDOK << "QPushButton"
                              << "&Ok";
}

void BuilderTest::controlKinds() {
    QFETCH(QString, dialog);
    QFETCH(int, id);
    QFETCH(QString, className);
    QFETCH(QString, text);
    QWidget form;
    const BuiltDialog built(*TemplateNamed(dialog), &form);
    QWidget* control = built.control(id);
    QVERIFY(control != nullptr);
    // Compares the exact class name, so a subclass with its own Q_OBJECT would fail here even
    // though it behaves like its base.
    QCOMPARE(QString::fromLatin1(control->metaObject()->className()), className);
    // The form is never shown, so isVisible() would be false for the control whatever the builder
    // did. isHidden() looks at the control's own state.
    QVERIFY(!control->isHidden());
    // A check box is a QAbstractButton too, so its text is compared here. For a widget that is
    // neither button nor label the text column is not looked at.
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        QCOMPARE(button->text(), text);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        QCOMPARE(label->text(), text);
    }
}

// Every control stands where its dialog units put it, in the units of the dialog's font. A
// combo box's template height holds its dropped-down list, so its closed field is as tall as
// the style makes it; a list box shows whole lines only; the icon control takes the icon's own
// size.
void BuilderTest::geometryInDialogUnits_data() {
    QTest::addColumn<QString>("dialog");
    QTest::newRow("main window") << "main";
    QTest::newRow("Servers") << "servers";
    QTest::newRow("About") << "about";
}

void BuilderTest::geometryInDialogUnits() {
    QFETCH(QString, dialog);
    const DialogTemplate& dialogTemplate = *TemplateNamed(dialog);
    QWidget form;
    const BuiltDialog built(dialogTemplate, &form);
    // Checked first, because the places and sizes below are multiples of these two units.
    QVERIFY(AreBaseUnitsOf(built.baseUnitX(), built.baseUnitY(), built.font()));

    // The dialog itself, dressed up as a control at 0,0, so that the window's size passes through
    // the same conversion and the same check as the controls. Only its four numbers are used.
    const ControlTemplate whole{
        -1, ControlKind::StaticText, 0, "", 0, 0, dialogTemplate.width, dialogTemplate.height};
    QVERIFY(IsInPixels(PixelsOf(whole, built), whole, built));
    QCOMPARE(form.size(), PixelsOf(whole, built).size());
    // Equal limits mean that the user cannot resize the window.
    QCOMPARE(form.minimumSize(), form.maximumSize());

    // controls() runs parallel to the template's list, and the loop uses one index for both. A
    // failed QCOMPARE leaves the function, so the loop is never entered with lists of different
    // length.
    QCOMPARE(built.controls().size(), dialogTemplate.controls.size());
    for (size_t i = 0; i < dialogTemplate.controls.size(); ++i) {
        const ControlTemplate& control = dialogTemplate.controls[i];
        QWidget* widget = built.controls()[i];
        const QRect expected = PixelsOf(control, built);
        // Goes into the failure messages. The index identifies a control whose text is empty.
        const QByteArray where =
            QByteArray("control ") + QByteArray::number(int(i)) + " (" + control.text + ")";
        QVERIFY2(IsInPixels(expected, control, built), where);
        switch (control.kind) {
            case ControlKind::ComboBox: {
                auto* combo = static_cast<QComboBox*>(widget);
                QVERIFY2(widget->pos() == expected.topLeft(), where);
                QVERIFY2(widget->width() == expected.width(), where);
                // The field's height comes from the style, not from the template, so it is
                // compared with the size hint.
                QVERIFY2(widget->height() == combo->sizeHint().height(), where);
                // The rest of the template height is the list: several lines of it.
                QVERIFY2(combo->maxVisibleItems() >= 1, where);
                // With a template height of 100, a field of 24 and lines of 16 pixels, 76 pixels
                // remain for the list: 4 lines take 64 and pass, 5 would take 80 and fail.
                QVERIFY2(combo->maxVisibleItems() * QFontMetrics(built.font()).height() <=
                             expected.height() - widget->height(),
                         where);
                QVERIFY2(combo->view()->verticalScrollBarPolicy() ==
                             (control.style & style::WS_VSCROLL ? Qt::ScrollBarAsNeeded
                                                                : Qt::ScrollBarAlwaysOff),
                         where);
                break;
            }
            case ControlKind::ListBox: {
                auto* list = static_cast<QListWidget*>(widget);
                // An empty list has no row to measure, and sizeHintForRow would give -1.
                list->addItem(QStringLiteral("line"));
                const int line = list->sizeHintForRow(0);
                // These are the pixels inside the frame, not a number of lines. With lines of 16,
                // a frame of 1 and a template height of 90, five lines fit: the widget is 82 high
                // and has 80 inside. A sixth line would make 98, more than the template allows, so
                // 82 is the tallest height the checks below accept.
                const int lines = widget->height() - 2 * list->frameWidth();
                QVERIFY2(widget->pos() == expected.topLeft(), where);
                QVERIFY2(widget->width() == expected.width(), where);
                QVERIFY2(lines % line == 0, where);  // whole lines only
                QVERIFY2(widget->height() <= expected.height(), where);
                QVERIFY2(widget->height() + line > expected.height(), where);
                break;
            }
            case ControlKind::Icon:
                // Only the corner comes from the template. The width and height given there have
                // no say.
                QVERIFY2(widget->geometry() == QRect(expected.topLeft(), QSize(32, 32)), where);
                break;
            default:
                QVERIFY2(widget->geometry() == expected,
                         where + ": " + QByteArray::number(widget->x()) + "," +
                             QByteArray::number(widget->y()) + " " +
                             QByteArray::number(widget->width()) + "x" +
                             QByteArray::number(widget->height()));
        }
    }
}

void BuilderTest::namedFontIsUsedWhenInstalled() {
    const QString family = InstalledFamilyOtherThanFallback();
    if (family.isEmpty()) {
        // QSKIP leaves the function and reports the test as skipped, not as failed.
        QSKIP("only one font family is installed");
    }
    // Kept in a variable so that the pointer from constData() stays valid to the end of the test.
    const QByteArray name = family.toUtf8();
    const ControlTemplate controls[] = {
        {7, ControlKind::PushButton, style::WS_TABSTOP, "&Go", 10, 20, 40, 16},
    };
    const DialogTemplate fixture{1, "Fixture", name.constData(), 14, 0, 0, 100, 50, controls};
    QWidget form;
    const BuiltDialog built(fixture, &form);

    QCOMPARE(QFontInfo(built.font()).family(), family);
    QCOMPARE(built.font().pointSize(), 14);
    QCOMPARE(built.control(7)->font(), built.font());
    // Measured with a font made here from the family and size, not with built.font(), so a builder
    // that measured some other font would be caught.
    QVERIFY(AreBaseUnitsOf(built.baseUnitX(), built.baseUnitY(), QFont(family, 14)));
    QVERIFY(IsInPixels(built.control(7)->geometry(), controls[0], built));
    // 100 units across are exactly 25 base units, so the width is compared without tolerance. 50
    // units down are 6.25 lines, which generally needs rounding.
    QCOMPARE(form.width(), 25 * built.baseUnitX());
    QVERIFY(IsNearestPixel(form.height(), 50, built.baseUnitY(), 8));
}

// Dialog units that make whole base units land on them exactly: four across are one average
// letter, eight down one line.
void BuilderTest::wholeBaseUnitsNeedNoRounding() {
    const ControlTemplate controls[] = {
        {7, ControlKind::PushButton, style::WS_TABSTOP, "&Go", 4, 8, 40, 16},
        {8, ControlKind::PushButton, style::WS_TABSTOP, "&Stop", 48, 32, 8, 24},
    };
    // The family does not exist, so the fallback font is used. The test holds for whatever base
    // units that font has.
    const DialogTemplate fixture{1,  "Fixture", "Lexidor No Such Family", 8, 0, 0, 100,
                                 48, controls};
    QWidget form;
    const BuiltDialog built(fixture, &form);
    const int x = built.baseUnitX();
    const int y = built.baseUnitY();
    QVERIFY(AreBaseUnitsOf(x, y, built.font()));
    // 4, 8, 40 and 16 dialog units are 1 letter, 1 line, 10 letters and 2 lines.
    QCOMPARE(built.control(7)->geometry(), QRect(x, y, 10 * x, 2 * y));
    // 48 / 4 = 12 and 8 / 4 = 2 letters across, 32 / 8 = 4 and 24 / 8 = 3 lines down.
    QCOMPARE(built.control(8)->geometry(), QRect(12 * x, 4 * y, 2 * x, 3 * y));
    QCOMPARE(form.size(), QSize(25 * x, 6 * y));
}

void BuilderTest::missingFontFallsBackToSystemSansOfSameSize() {
    const QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    for (const int size : {8, 10, 17}) {
        const QFont font = DialogFont("Lexidor No Such Family", size);
        QCOMPARE(font.pointSize(), size);
        // QFontInfo tells which family was really found, while QFont::family() would only repeat
        // the name that was asked for.
        QCOMPARE(QFontInfo(font).family(), QFontInfo(system).family());
    }
    // The templates' own fonts are not installed here: each comes out at its template's size.
    QWidget main;
    QCOMPARE(BuiltDialog(kMainWindowTemplate, &main).font().pointSize(), 8);
    QWidget about;
    QCOMPARE(BuiltDialog(kAboutTemplate, &about).font().pointSize(), 10);
}

// Tab from the first tab stop visits every tab stop in template order and comes round again;
// Shift+Tab goes the other way.
void BuilderTest::tabOrderFollowsTemplateOrder_data() {
    QTest::addColumn<QString>("dialog");
    // Only ids that Tab stops at, in template order. The status line is missing because it takes
    // no part in the Tab order.
    QTest::addColumn<QList<int>>("tabStops");
    QTest::newRow("main window") << "main"
                                 << QList<int>{IDC_WORD,      IDC_OUTPUT,   IDC_SERVERLIST,
                                               IDC_WORDLIST,  IDC_DEFINE,   IDC_ENDINGS,
                                               IDC_THESAURUS, IDC_COMPLETE, IDC_SERVERS,
                                               IDC_NOINDEX,   IDC_COPY,     IDC_PASTE,
                                               IDC_ABOUT,     IDC_QUIT};
    QTest::newRow("Servers") << "servers" << QList<int>{IDC_ADDRESS, IDC_PORT,        IDC_ADD,
                                                        IDOK,        IDC_SERVERCOMBO, IDC_DELETE};
    QTest::newRow("About") << "about" << QList<int>{IDOK};
}

void BuilderTest::tabOrderFollowsTemplateOrder() {
    QFETCH(QString, dialog);
    QFETCH(QList<int>, tabStops);
    ShownDialog shown(*TemplateNamed(dialog));
    QCOMPARE(shown.built.firstTabStop(), shown.built.control(tabStops.front()));
    // Puts the focus at a known place, which becomes the first entry of the walk below.
    shown.built.firstTabStop()->setFocus(Qt::TabFocusReason);

    QList<int> forward{IdOf(shown.built, QApplication::focusWidget())};
    for (qsizetype i = 0; i < tabStops.size(); ++i) {
        // The key goes to whichever widget has the focus now, so each press continues from where
        // the last one arrived. An editable QPlainTextEdit keeps Tab for its text unless told
        // otherwise, and an output pane doing that would stop the walk here.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        forward.append(IdOf(shown.built, QApplication::focusWidget()));
    }
    QList<int> expected = tabStops;
    // One press for each stop gives one entry more than there are stops, the last being the first
    // again. About has a single stop, so its walk is Ok, Ok.
    expected.append(tabStops.front());
    QCOMPARE(forward, expected);

    // The forward walk ended on the first tab stop, so the backward one starts there without
    // setting the focus again.
    QList<int> backward{IdOf(shown.built, QApplication::focusWidget())};
    for (qsizetype i = 0; i < tabStops.size(); ++i) {
        // Qt reports Shift+Tab as the key Backtab with Shift held.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        backward.append(IdOf(shown.built, QApplication::focusWidget()));
    }
    // The list begins and ends with the first stop, so reversing A, B, C, A gives A, C, B, A, the
    // order of the walk back.
    std::reverse(expected.begin(), expected.end());
    QCOMPARE(backward, expected);
}

// Alt with the underlined letter clicks that button, from wherever the focus is; buttons whose
// text has no ampersand have no such key.
void BuilderTest::mnemonicsClickTheirButton_data() {
    QTest::addColumn<QString>("dialog");
    // Must be a capital: the letter is turned straight into a Qt::Key, whose letter keys have the
    // codes of the capitals.
    QTest::addColumn<char>("letter");
    QTest::addColumn<int>("clicked");  // -1: no button is clicked

    QTest::newRow("Alt+D Define") << "main" << 'D' << IDC_DEFINE;
    QTest::newRow("Alt+E Endings") << "main" << 'E' << IDC_ENDINGS;
    QTest::newRow("Alt+T Thesaurus") << "main" << 'T' << IDC_THESAURUS;
    QTest::newRow("Alt+C Complete, not Copy") << "main" << 'C' << IDC_COMPLETE;
    QTest::newRow("Alt+S Servers") << "main" << 'S' << IDC_SERVERS;
    QTest::newRow("Alt+A About") << "main" << 'A' << IDC_ABOUT;
    QTest::newRow("Alt+Q Quit") << "main" << 'Q' << IDC_QUIT;
    QTest::newRow("Alt+P nothing: Paste has no mnemonic") << "main" << 'P' << -1;
    QTest::newRow("Alt+A Add") << "servers" << 'A' << IDC_ADD;
    QTest::newRow("Alt+O Ok") << "servers" << 'O' << IDOK;
    QTest::newRow("Alt+D nothing: Delete has no mnemonic") << "servers" << 'D' << -1;
    QTest::newRow("Alt+O about Ok") << "about" << 'O' << IDOK;
}

void BuilderTest::mnemonicsClickTheirButton() {
    QFETCH(QString, dialog);
    QFETCH(char, letter);
    QFETCH(int, clicked);
    const DialogTemplate& dialogTemplate = *TemplateNamed(dialog);
    ShownDialog shown(dialogTemplate);

    // One spy for each push button, attached before the key is sent, so that a click on the wrong
    // button is noticed as well. QSignalSpy cannot be copied or moved, hence the pointers in a
    // vector that grows.
    std::vector<std::pair<int, std::unique_ptr<QSignalSpy>>> spies;
    for (const ControlTemplate& control : dialogTemplate.controls) {
        if (control.kind == ControlKind::PushButton) {
            spies.emplace_back(control.id, std::make_unique<QSignalSpy>(
                                               shown.built.control<QPushButton>(control.id),
                                               &QPushButton::clicked));
        }
    }
    // Sent to the window and not to a button, so the letter has to find its button as a shortcut.
    // That needs the active window ShownDialog provides.
    QTest::keyClick(shown.form.get(), Qt::Key(letter), Qt::AltModifier);
    // The button goes down at once and emits clicked only when the animation lets it up. Counting
    // straight away would find 0, both for the right button and for a wrong one.
    QTest::qWait(300);  // a mnemonic click is animated
    // For 'C' this asks for one click on Complete and none on Copy. When clicked is -1, the
    // buttons must stay at 0.
    for (const auto& [id, spy] : spies) {
        QVERIFY2(spy->count() == (id == clicked ? 1 : 0), QByteArray::number(id));
    }
}

// The main window has Define as its default push button, drawn as such; the dialogs have none.
// No button takes Enter over when it gets the focus: Enter is the window's own business.
void BuilderTest::onlyDefineIsDefaultButton() {
    for (const DialogTemplate* dialogTemplate :
         {&kMainWindowTemplate, &kServersTemplate, &kAboutTemplate}) {
        QWidget form;
        const BuiltDialog built(*dialogTemplate, &form);
        for (const QPointer<QWidget>& control : built.controls()) {
            if (auto* button = qobject_cast<QPushButton*>(control.data())) {
                // Compares two truth values, so it demands both that Define is the default in the
                // main window and that no other button is, there or in the dialogs.
                QCOMPARE(button->isDefault(), button == built.control(IDC_DEFINE) &&
                                                  dialogTemplate == &kMainWindowTemplate);
                // An auto-default button becomes the default while it has the focus, which would
                // take Enter away from the window.
                QVERIFY(!button->autoDefault());
            }
        }
    }
}

void BuilderTest::accessibleNamesAndDescriptions_data() {
    QTest::addColumn<QString>("dialog");
    // A position instead of an id lets a row name a plain label too. Adding or removing a control
    // in a template shifts the numbers of those after it.
    QTest::addColumn<int>("index");  // in template order
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");

    // The name is the text shown at the moment, so the description is what says which control this
    // is.
    QTest::newRow("status line") << "main" << 0 << "Text"
                                 << "Status";
    QTest::newRow("word box") << "main" << 1 << "Word"
                              << "Word";
    QTest::newRow("output pane") << "main" << 2 << "Transcript"
                                 << "Transcript";
    QTest::newRow("server list") << "main" << 3 << "Servers"
                                 << "Servers";
    QTest::newRow("word list label") << "main" << 4 << "Word list:"
                                     << "";
    // A box has no text of its own to be read. Its name is that of its label without the colon,
    // and the description repeats it.
    QTest::newRow("word list") << "main" << 5 << "Word list"
                               << "Word list";
    // The ampersand of "&Define" must not be read out.
    QTest::newRow("Define") << "main" << 6 << "Define"
                            << "";
    QTest::newRow("Thesaurus") << "main" << 8 << "Thesaurus"
                               << "";
    QTest::newRow("no INDEX") << "main" << 11 << "no INDEX"
                              << "";
    QTest::newRow("Copy") << "main" << 12 << "Copy"
                          << "";
    QTest::newRow("Quit") << "main" << 15 << "Quit"
                          << "";
    QTest::newRow("server list label") << "main" << 16 << "Servers:"
                                       << "";
    QTest::newRow("address label") << "servers" << 0 << "Server address:"
                                   << "";
    QTest::newRow("address") << "servers" << 1 << "Server address"
                             << "Server address";
    QTest::newRow("port") << "servers" << 3 << "Port"
                          << "Port";
    QTest::newRow("Add") << "servers" << 6 << "Add"
                         << "";
    QTest::newRow("Ok") << "servers" << 7 << "Ok"
                        << "";
    QTest::newRow("server box") << "servers" << 9 << "Server box"
                                << "Server box";
    QTest::newRow("Delete") << "servers" << 10 << "Delete"
                            << "";
    QTest::newRow("about title") << "about" << 0 << "Lexidor client"
                                 << "";
    QTest::newRow("about Ok") << "about" << 9 << "Ok"
                              << "";
}

void BuilderTest::accessibleNamesAndDescriptions() {
    QFETCH(QString, dialog);
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QWidget form;
    const BuiltDialog built(*TemplateNamed(dialog), &form);
    QWidget* control = built.controls().at(index);
    QCOMPARE(AccessibleText(control, QAccessible::Name), name);
    QCOMPARE(AccessibleText(control, QAccessible::Description), description);
}

// A screen reader reads the status line as it is now, not as it was built.
void BuilderTest::statusLineNameFollowsItsText() {
    QWidget form;
    const BuiltDialog built(kMainWindowTemplate, &form);
    // Changed after the build on purpose: a name fixed with setAccessibleName would win over the
    // label's text and still be "Text".
    built.control<QLabel>(IDC_STATUS)->setText(QStringLiteral("Connected to localhost"));
    QCOMPARE(AccessibleText(built.control(IDC_STATUS), QAccessible::Name),
             QStringLiteral("Connected to localhost"));
}

// How wide a dropped-down list opens.
enum class ListWidth { kBox, kWidestItem, kScreen };

// A dropped-down list shows its items whole, up to the screen's width, while the closed box
// keeps its template size; a list whose items fit is as wide as the box.
void BuilderTest::comboBoxListOpensAsWideAsItsWidestItem_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<int>("id");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<ListWidth>("expected");
    const QString longWord = QStringLiteral("inter-group communication");
    QTest::newRow("word list, a long candidate")
        << "main" << IDC_WORDLIST << QStringList{QStringLiteral("ice"), longWord}
        << ListWidth::kWidestItem;
    QTest::newRow("word box, a long word in the history")
        << "main" << IDC_WORD
        << QStringList{QStringLiteral("communication between the groups of a network"),
                       QStringLiteral("ice")}
        << ListWidth::kWidestItem;
    QTest::newRow("server box, a long address")
        << "servers" << IDC_SERVERCOMBO
        << QStringList{QStringLiteral("a-rather-long-host-name.dictionary.example.org")}
        << ListWidth::kWidestItem;
    QTest::newRow("word list, items that fit")
        << "main" << IDC_WORDLIST << QStringList{QStringLiteral("ice"), QStringLiteral("icy")}
        << ListWidth::kBox;
    // 3000 letters of 8 pixels would already need 24000 pixels, so the limit and not the item
    // decides the width.
    QTest::newRow("word list, an item wider than the screen")
        << "main" << IDC_WORDLIST << QStringList{QString(3000, u'W')} << ListWidth::kScreen;
}

void BuilderTest::comboBoxListOpensAsWideAsItsWidestItem() {
    QFETCH(QString, dialog);
    QFETCH(int, id);
    QFETCH(QStringList, items);
    QFETCH(ListWidth, expected);
    ShownDialog shown(*TemplateNamed(dialog));
    auto* combo = shown.built.control<QComboBox>(id);
    QVERIFY(combo != nullptr);
    // Taken before the items are added, because a combo box can derive its size hint from its
    // contents. The last comparison of this test shows that neither the items nor the popup
    // changed the box.
    const QSize closedSize = combo->size();
    // The items arrive after the dialog was built, so a width worked out once by the builder would
    // be too small for the long ones.
    combo->addItems(items);

    combo->showPopup();
    QAbstractItemView* view = combo->view();
    // The dropped-down list is a window of its own, and the view sits inside it. Its geometry is
    // read only once it is exposed.
    QWidget* popup = view->window();
    QVERIFY(QTest::qWaitForWindowExposed(popup));
    // The usable part of the screen, without task bars and the like.
    const QRect screen = popup->screen()->availableGeometry();
    const int widestItem = view->sizeHintForColumn(0);
    switch (expected) {
        case ListWidth::kBox:
            // Checks the row itself: an item as wide as the box or wider would not show the case
            // of a list that fits.
            QVERIFY(widestItem < combo->width());
            QCOMPARE(popup->width(), combo->width());
            QVERIFY(screen.contains(popup->geometry()));
            break;
        case ListWidth::kWidestItem:
            QVERIFY(widestItem > combo->width());  // the row shows a list that must widen
            // The viewport is the area the items are drawn in. The popup's own width can also take
            // in a frame and a scroll bar.
            QCOMPARE(view->viewport()->width(), widestItem);
            QVERIFY(screen.contains(popup->geometry()));
            break;
        case ListWidth::kScreen:
            // Where a list as wide as the screen ends up is the window system's to settle.
            QCOMPARE(popup->width(), screen.width());
            break;
    }
    QCOMPARE(combo->size(), closedSize);
    combo->hidePopup();
}

// Two 32 x 32 pictures of at most 16 colours, and not the same picture.
void BuilderTest::iconsAreTwoDifferentBooks() {
    QImage pictures[2];
    for (const int id : {IDI_PROGRAM, IDI_APP}) {
        const QImage image = LoadIconPixmap(id).toImage();
        QCOMPARE(image.size(), QSize(32, 32));
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // A fully transparent pixel shows no colour, so whatever is stored in it does not
                // count.
                if (qAlpha(image.pixel(x, y)) != 0) {
                    colours.insert(image.pixel(x, y));
                }
            }
        }
        // At least 3 colours, so an empty or two-tone picture does not pass for an icon.
        QVERIFY(colours.size() >= 3);
        QVERIFY(colours.size() <= 16);
        QVERIFY(!LoadIcon(id).isNull());
        // Needs IDI_APP to be IDI_PROGRAM + 1, which gives the indexes 0 and 1. Other numbering
        // would write outside the array.
        pictures[id - IDI_PROGRAM] = image;
    }
    // QImage compares sizes and pixels, not identity, so two copies of one picture would count as
    // equal and fail.
    QVERIFY(pictures[0] != pictures[1]);
    // An id without an icon gives a null result instead of some substitute picture, for the pixmap
    // and for the icon alike.
    QVERIFY(LoadIconPixmap(102).isNull());
    QVERIFY(LoadIcon(99).isNull());
}

}  // namespace lexidor

// Defines main, so it stands outside the namespace. It creates the QApplication the widgets need
// before the test object runs.
QTEST_MAIN(lexidor::BuilderTest)
#include "builder_test.moc"
