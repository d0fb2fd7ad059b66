// The main window as the user meets it: its controls, their places and texts, the Tab order and
// the mnemonics, what assistive technology reads, and the transcript's append.

#include "app/main_window.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include "app/servers_dialog.h"
#include "app/transcript_layout_release.h"
#include "protocol/transcript.h"
#include "protocol/window_messages.h"
#include "resources/resource_ids.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/stand_in_server.h"

namespace lexidor::test_support {
namespace {

enum class Kind { Label, WordCombo, ListCombo, PlainEdit, List, Button, Check };

// Places and sizes are in the template's units, which toPixels turns into pixels. An id of -1
// marks a label that cannot be looked up by id.
struct ExpectedControl {
    int id;
    Kind kind;
    const char* text;
    int x, y, width, height;
};

// The main window's 17 controls in template order, as the program's documents list them.
constexpr ExpectedControl kExpectedControls[] = {
    {IDC_STATUS, Kind::Label, "Text", 8, 10, 133, 8},
    {IDC_WORD, Kind::WordCombo, "", 8, 22, 134, 150},
    {IDC_OUTPUT, Kind::PlainEdit, "", 8, 43, 337, 131},
    {IDC_SERVERLIST, Kind::List, "", 8, 191, 162, 30},
    {-1, Kind::Label, "Word list:", 149, 10, 60, 8},
    {IDC_WORDLIST, Kind::ListCombo, "", 148, 22, 86, 150},
    {IDC_DEFINE, Kind::Button, "&Define", 243, 6, 50, 14},
    {IDC_ENDINGS, Kind::Button, "&Endings", 243, 23, 50, 14},
    {IDC_THESAURUS, Kind::Button, "&Thesaurus", 298, 6, 50, 14},
    {IDC_COMPLETE, Kind::Button, "&Complete", 298, 23, 50, 14},
    {IDC_SERVERS, Kind::Button, "&Servers", 179, 183, 50, 14},
    {IDC_NOINDEX, Kind::Check, "no INDEX", 181, 202, 49, 12},
    {IDC_COPY, Kind::Button, "Copy", 238, 183, 50, 14},
    {IDC_PASTE, Kind::Button, "Paste", 238, 200, 50, 14},
    {IDC_ABOUT, Kind::Button, "&About", 296, 183, 50, 14},
    {IDC_QUIT, Kind::Button, "&Quit", 296, 200, 50, 14},
    {-1, Kind::Label, "Servers:", 8, 179, 123, 8},
};

// The 14 controls left of the 17 when the three labels are taken out. The list starts with the
// word box, which has the focus after start-up, and it also serves IdOf as the set of ids to
// search.
constexpr int kTabOrder[] = {IDC_WORD,    IDC_OUTPUT,    IDC_SERVERLIST, IDC_WORDLIST, IDC_DEFINE,
                             IDC_ENDINGS, IDC_THESAURUS, IDC_COMPLETE,   IDC_SERVERS,  IDC_NOINDEX,
                             IDC_COPY,    IDC_PASTE,     IDC_ABOUT,      IDC_QUIT};

// QAbstractButton covers push buttons and the check box alike. A list box falls through to the
// empty string, which is what its row in the table expects.
QString TextOf(QWidget* widget) {
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        return label->text();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        return button->text();
    }
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        return combo->currentText();
    }
    if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) {
        return edit->toPlainText();
    }
    return {};
}

bool IsKind(QWidget* widget, Kind kind) {
    switch (kind) {
        case Kind::Label:
            return qobject_cast<QLabel*>(widget) != nullptr;
        case Kind::WordCombo:
        case Kind::ListCombo: {
            auto* combo = qobject_cast<QComboBox*>(widget);
            // The two combo kinds differ only in whether the text can be edited: an editable combo
            // box passes as WordCombo and fails as ListCombo, and the other way round.
            return combo != nullptr && combo->isEditable() == (kind == Kind::WordCombo);
        }
        case Kind::PlainEdit: {
            auto* edit = qobject_cast<QPlainTextEdit*>(widget);
            return edit != nullptr && !edit->isReadOnly() &&
                   edit->lineWrapMode() == QPlainTextEdit::NoWrap;
        }
        case Kind::List:
            return qobject_cast<QListWidget*>(widget) != nullptr;
        case Kind::Button:
            return qobject_cast<QPushButton*>(widget) != nullptr;
        case Kind::Check:
            return qobject_cast<QCheckBox*>(widget) != nullptr;
    }
    return false;
}

// Gives 0 for a widget that is no tab stop, so a focus that strays shows up as a 0 in the compared
// lists instead of passing unseen.
int IdOf(const MainWindow& window, const QWidget* widget) {
    for (const int id : kTabOrder) {
        if (window.control(id) == widget) {
            return id;
        }
    }
    return 0;
}

// Records how long the pane's text was when the pane was last painted.
class PaintedLength : public QObject {
  public:
    // The filter sits on the viewport, because a scroll area's contents are painted there and its
    // paint events do not go to the pane itself.
    explicit PaintedLength(QPlainTextEdit& pane) : pane_(pane) {
        pane.viewport()->installEventFilter(this);
    }
    // Stays at -1 until the first paint. A document's character count is at least 1, so -1 can
    // never pass for a painted state.
    int length = -1;

  protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            // The filter runs just before the viewport handles the paint, so this is the length of
            // the text about to be drawn.
            length = pane_.document()->characterCount();
        }
        return false;
    }

  private:
    // Only a reference, so the pane must outlive this object.
    QPlainTextEdit& pane_;
};

}  // namespace

class MainWindowTest : public ProgramOnStandInServer {
    Q_OBJECT

  private slots:
    void windowIsTheFixedFramedLexidorWindow() {
        MainWindow& window = program_->window();
        QVERIFY(window.isVisible());
        QCOMPARE(window.windowTitle(), QStringLiteral("Lexidor"));
        QCOMPARE(window.objectName(), QStringLiteral("qtmLexidor"));
        // The template is 352 by 222 units; comparing through the window's own conversion keeps
        // the test independent of the font's pixel size.
        QCOMPARE(window.size(), window.built().toPixels(0, 0, 352, 222).size());
        // Equal limits are what keep the user from resizing the window.
        QCOMPARE(window.minimumSize(), window.maximumSize());
        const Qt::WindowFlags flags = window.windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
        QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!window.windowIcon().isNull());
        QCOMPARE(window.pos(), window.built().toPixels(10, 19, 0, 0).topLeft());
    }

    void controlsStandAtTheirTemplatePlaces() {
        const MainWindow& window = program_->window();
        const std::vector<QPointer<QWidget>>& controls = window.built().controls();
        // Must hold before the loop, which uses one index for both the controls and the table.
        QCOMPARE(controls.size(), std::size(kExpectedControls));
        for (size_t i = 0; i < controls.size(); ++i) {
            const ExpectedControl& expected = kExpectedControls[i];
            QWidget* control = controls[i];
            // Names the table row in the failure message, since the same checks run for all 17
            // controls.
            const QByteArray row = QByteArray("control ") + QByteArray::number(int(i));
            QVERIFY2(control->isVisible(), row);
            QVERIFY2(IsKind(control, expected.kind), row);
            QCOMPARE(TextOf(control), QString::fromUtf8(expected.text));
            if (expected.id != -1) {
                // The lookup by id must give the very widget that stands at this place in the
                // template order.
                QVERIFY2(window.control(expected.id) == control, row);
            }
            const QRect place =
                window.built().toPixels(expected.x, expected.y, expected.width, expected.height);
            if (qobject_cast<QComboBox*>(control) != nullptr) {
                // A combo box's template height holds its dropped-down list as well.
                QCOMPARE(control->pos(), place.topLeft());
                QCOMPARE(control->width(), place.width());
                QVERIFY2(control->height() < place.height(), row);
            } else if (auto* list = qobject_cast<QListWidget*>(control)) {
                // A list box shows whole lines, so it may lose less than one line of height.
                QCOMPARE(control->pos(), place.topLeft());
                QCOMPARE(control->width(), place.width());
                QVERIFY2(control->height() <= place.height(), row);
                // With a place 60 pixels high and lines of 17, for example, heights from 44 to 60
                // pass and 43 fails.
                QVERIFY2(control->height() > place.height() - list->sizeHintForRow(0), row);
            } else {
                // Labels, buttons, the check box and the output pane must match their template
                // rectangle exactly.
                QCOMPARE(control->geometry(), place);
            }
        }
        QVERIFY(window.button(IDC_DEFINE)->isDefault());
        QVERIFY(window.button(IDC_THESAURUS)->isEnabled());
        QVERIFY(!window.noIndexBox()->isChecked());
    }

    void tabWalksTheTabStopsInTemplateOrder() {
        MainWindow& window = program_->window();
        // Both walks count from the word box, so the focus has to start there.
        QCOMPARE(IdOf(window, QApplication::focusWidget()), IDC_WORD);
        std::vector<int> forward;
        for (size_t step = 0; step < std::size(kTabOrder); ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            forward.push_back(IdOf(window, QApplication::focusWidget()));
        }
        // The focus is noted after each key, so the list begins with the second tab stop, the
        // output pane, and the 14th Tab comes back to the word box.
        std::vector<int> expectedForward(std::begin(kTabOrder) + 1, std::end(kTabOrder));
        expectedForward.push_back(IDC_WORD);  // round again
        QCOMPARE(forward, expectedForward);

        std::vector<int> backward;
        for (size_t step = 0; step < std::size(kTabOrder); ++step) {
            // Shift+Tab reaches Qt as a Backtab key with Shift held, so it is sent in that form.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            backward.push_back(IdOf(window, QApplication::focusWidget()));
        }
        // Going back from the word box, the first stop is Quit and the 14th is the word box again,
        // which is the whole order reversed.
        std::vector<int> expectedBackward(std::rbegin(kTabOrder), std::rend(kTabOrder));
        QCOMPARE(backward, expectedBackward);
    }

    void altWithTheUnderlinedLetterPressesTheButton() {
        bool serversDialogOpened = false;
        // Set up before the key press, since the dialog may run its own event loop inside it and
        // nothing after that line could then close the dialog.
        OnNextModal closeIt([&](QWidget& modal) {
            // Only noted here and checked after the dialog has closed; a check that failed inside
            // the action would return before PressOk and leave the dialog open.
            serversDialogOpened = qobject_cast<ServersDialog*>(&modal) != nullptr;
            PressOk(modal);
        });
        QTest::keyClick(&program_->window(), Qt::Key_S, Qt::AltModifier);
        QTRY_VERIFY(closeIt.Ran());
        QVERIFY(serversDialogOpened);
    }

    void assistiveTechnologyFindsTheControls() {
        // Switches accessibility on for the process, as no assistive tool is attached to do so
        // during a test.
        QAccessible::setActive(true);
        const struct {
            int id;
            const char* name;
            const char* description;
        } kNamed[] = {
            {IDC_STATUS, "Text", "Status"},
            {IDC_WORD, "Word", "Word"},
            {IDC_OUTPUT, "Transcript", "Transcript"},
            {IDC_SERVERLIST, "Servers", "Servers"},
            {IDC_WORDLIST, "Word list", "Word list"},
            {IDC_DEFINE, "Define", ""},
            {IDC_NOINDEX, "no INDEX", ""},
            {IDC_COPY, "Copy", ""},
        };
        for (const auto& named : kNamed) {
            QAccessibleInterface* control =
                QAccessible::queryAccessibleInterface(program_->window().control(named.id));
            QVERIFY(control != nullptr);
            QCOMPARE(control->text(QAccessible::Name), QString::fromUtf8(named.name));
            QCOMPARE(control->text(QAccessible::Description), QString::fromUtf8(named.description));
        }
        // The window's own interface holds the controls, so a screen reader walks to them.
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&program_->window());
        QVERIFY(window != nullptr);
        QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Lexidor"));
        QCOMPARE(window->role(), QAccessible::Window);
        // A lower bound, so that further children of the window do not break the test.
        QVERIFY(window->childCount() >= int(std::size(kExpectedControls)));
    }

    void appendedTextGoesToTheEndWhereverTheCaretIs() {
        AppendPiece(*program_, "first line\r\n");
        QPlainTextEdit* pane = program_->outputPane();
        QTextCursor selection(pane->document());
        // Selects "first" and leaves the caret at position 5. Text inserted at the caret would
        // replace the selection, and the comparison below would show it.
        selection.setPosition(0);
        selection.setPosition(5, QTextCursor::KeepAnchor);
        pane->setTextCursor(selection);

        AppendPiece(*program_, "second");
        // An empty piece must neither add a line break nor split the line that the pieces around
        // it form.
        AppendPiece(*program_, "");
        AppendPiece(*program_, " half\r\n");
        QCOMPARE(Transcript(*program_), QStringLiteral("first line\nsecond half\n"));
        QVERIFY(!pane->textCursor().hasSelection());
        // The caret has moved from 5 to the end of the text, where the next piece belongs.
        QCOMPARE(pane->textCursor().position(), int(Transcript(*program_).size()));

        // The transcript writer reaches the pane through the same message.
        PrintOutput(program_->host(), "%s\n%d", "third", 4);
        QCOMPARE(Transcript(*program_), QStringLiteral("first line\nsecond half\nthird\n4"));
    }

    void statusLineCaptionAndWordBoxTakeTheHostsTexts() {
        Host& host = program_->host();
        host.SetStatusText("Lexidor Ver. 0.8");
        host.SetCaption("Lexidor : 127.0.0.1 (2628)");
        host.SetWordBoxText("apple");
        QCOMPARE(program_->window().statusLine()->text(), QStringLiteral("Lexidor Ver. 0.8"));
        QCOMPARE(program_->window().windowTitle(), QStringLiteral("Lexidor : 127.0.0.1 (2628)"));
        QCOMPARE(program_->wordBox()->currentText(), QStringLiteral("apple"));
        // Room for three characters and the ending zero. Building a QByteArray from it reads up to
        // that zero, so the comparison below also checks that the cut text is terminated.
        char word[4];
        QCOMPARE(host.GetWordBoxText(word, sizeof word), 3);  // cut to the buffer
        QCOMPARE(QByteArray(word), QByteArray("app"));
    }

    void aChangeOfTheSystemColoursBringsBackTheThreeDLook() {
        // Stands in for a new system theme: red everywhere, which the window must replace with its
        // own grey when the event arrives.
        QApplication::setPalette(QPalette(Qt::red));
        QEvent themeChange(QEvent::ThemeChange);
        QApplication::sendEvent(&program_->window(), &themeChange);
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(192, 192, 192));
        QCOMPARE(program_->window().palette().color(QPalette::Window), QColor(192, 192, 192));
    }

    void socketNotificationsArriveWhileAModalDialogRuns() {
        // The first line the server gets here is the INDEX request, since these settings do not
        // turn it off; it is answered with nothing, and the definition goes to the DEFINE that
        // follows.
        server_->AnswerNextLine({});
        server_->AnswerNextLine({Reply({"DEFINITION 0", "apple: a round fruit"})});
        program_->host().SetWordBoxText("apple");
        QTest::mouseClick(program_->window().button(IDC_DEFINE), Qt::LeftButton);

        bool arrivedWhileOpen = false;
        // Set up before About is clicked, because that click returns only when the box has been
        // closed. For the same reason Ran() can be checked afterwards without waiting.
        OnNextModal waitThenClose([&](QWidget& modal) {
            // Runs the event loop while the box is open, which is when the reply must come in. If
            // the wait times out it gives false, and the box is still closed, so the test fails
            // instead of hanging.
            arrivedWhileOpen = QTest::qWaitFor(
                [&] { return Transcript(*program_).contains(QStringLiteral("a round fruit")); });
            PressOk(modal);
        });
        QTest::mouseClick(program_->window().button(IDC_ABOUT), Qt::LeftButton);
        QVERIFY(waitThenClose.Ran());
        QVERIFY(arrivedWhileOpen);
    }

    void aReplyReadInOneReceiveLandsWithOneEdit() {
        server_->AnswerNextLine({});
        server_->AnswerNextLine({Reply({"DEFINITION 0", "apple", "1. A round fruit.",
                                        "2. The tree bearing it.", "3. Its wood."})});
        program_->host().SetWordBoxText("apple");
        QTest::mouseClick(program_->window().button(IDC_DEFINE), Qt::LeftButton);
        QPlainTextEdit* pane = program_->outputPane();
        QTextCursor selection(pane->document());
        // A selection at the very start, away from the end of the text, shows that the reply is
        // appended and does not overwrite the three selected characters.
        selection.setPosition(0);
        selection.setPosition(3, QTextCursor::KeepAnchor);
        pane->setTextCursor(selection);

        // Watched only from here, after the click has returned, so that what the lookup itself
        // wrote during the click is not counted. Setting the selection changes no contents either.
        QSignalSpy edits(pane->document(), &QTextDocument::contentsChange);
        QTRY_VERIFY(Transcript(*program_).endsWith(QStringLiteral("3. Its wood.\n")));
        // The four lines of the reply arrive as one change of the document; an append for each
        // line would give four or more.
        QCOMPARE(edits.count(), 1);
        QVERIFY(Transcript(*program_).endsWith(
            QStringLiteral("\napple\n1. A round fruit.\n2. The tree bearing it.\n3. Its wood.\n")));
        QVERIFY(!pane->textCursor().hasSelection());
        QCOMPARE(pane->textCursor().position(), int(Transcript(*program_).size()));
    }

    // A reply of many receives may paint less often than it receives, but its last text is
    // painted once it has landed.
    void aLongReplyIsPaintedOnceItHasLanded() {
        // At 48 bytes a line this makes about 96,000 bytes, meant to take many receives.
        constexpr int kLines = 2000;
        std::string reply = "DEFINITION 0\r\n";
        for (int line = 0; line < kLines; ++line) {
            reply += "1. A round fruit of a tree of the rose family.\r\n";
        }
        reply += '\x80';
        server_->AnswerNextLine({});
        server_->AnswerNextLine({reply});
        QPlainTextEdit* pane = program_->outputPane();
        // Installed before the lookup starts, so that it sees the paints made while the reply
        // comes in.
        PaintedLength painted(*pane);
        program_->host().SetWordBoxText("apple");
        QTest::mouseClick(program_->window().button(IDC_DEFINE), Qt::LeftButton);
        // Each line holds "rose family" once, so the count reaches 2000 only when the last line is
        // in the pane.
        QTRY_COMPARE(Transcript(*program_).count(QStringLiteral("rose family")), kLines);
        // The text has stopped growing by now, so the lengths agree only after a paint that came
        // with all of it in place. Waiting runs the event loop, which lets a postponed paint
        // happen.
        QTRY_COMPARE(painted.length, pane->document()->characterCount());
    }

    // The lines far above the end of the transcript give up the layouts that Qt keeps for
    // every line it has shown, so that the pane holds little more than their text.
    void linesFarAboveTheTranscriptsEndKeepNoLayout() {
        // Goes 50 lines past the number of blocks that keep their layout, so block 10 below lies
        // well inside the part that has to give it up.
        for (int line = 0; line < TranscriptLayoutRelease::kLaidOutBlocksKept + 50; ++line) {
            AppendPiece(*program_, "a line of the transcript\r\n");
        }
        const QTextDocument& transcript = *program_->outputPane()->document();
        // A layout with no lines is one that has been cleared; the block's text is not touched by
        // that.
        QCOMPARE(transcript.findBlockByNumber(10).layout()->lineCount(), 0);
        // The last block is the empty one after the final line break, so the block before it is
        // the last line with text.
        QVERIFY(transcript.lastBlock().previous().layout()->lineCount() > 0);
    }
};

}  // namespace lexidor::test_support

// Makes the QApplication and runs the private slots in the order they are declared, with the
// inherited init and cleanup around each.
QTEST_MAIN(lexidor::test_support::MainWindowTest)
#include "main_window_test.moc"
