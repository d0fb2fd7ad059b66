// The whole road as a user travels it: the real program, offscreen, asks websterd on loopback;
// what comes back must stand in the transcript, the status line, the word list and the word box
// as the user would read it.

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "resources/resource_ids.h"
#include "tests/app/main_window_fixture.h"
#include "tests/server/service_fixture.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/tiny_dictionary.h"

namespace lexidor::test_support {
namespace {

// A few entries in the shape of GCIDE's: the headword line, then the text, with cross
// references in braces; GCIDE's own description marks the database as written in its letter
// codes, as two of the entries are.
const std::vector<TinyEntry> kDictionary = {
    {"00-gcide-short", "The Collaborative International Dictionary of English\n"},
    {"Apple",
     "Apple \\Ap\"ple\\ ([a^]p\"p'l), n. [OE. appel, eppel, AS. [ae]ppel,\n"
     "   [ae]pl; akin to Fries. & D. appel, OHG, aphul, aphol, G.\n"
     "   apfel, Icel. epli, Sw. [aum]ple, Dan. [ae]ble, Gael. ubhall,\n"
     "   W. afal, Arm. aval, Lith. ob[*u]lys, Russ. iabloko; of\n"
     "   unknown origin.]\n"},
    {"Caf'e", "Caf'e \\Ca`f['e]\"\\ (k[a^]*f[=a]\"), n.\n   A coffeehouse.\n"},
    {"cold", "Cold \\Cold\\, a.\n   Having a low temperature; not warm.\n"},
    {"ice", "Ice \\Ice\\, n.\n   Water frozen solid; see {icicle} and {ice cream}.\n"},
    {"ice cream", "Ice cream \\Ice cream\\, n.\n   A frozen dessert of sweetened {cream}.\n"},
    {"icicle",
     "Icicle \\I\"ci*cle\\, n.\n   A hanging spike of {ice}, formed by dripping water.\n"},
    {"icy", "Icy \\I\"cy\\, a.\n   Covered with ice; slippery.\n"},
    {"cream", "Cream \\Cream\\, n.\n   The rich, oily part of milk.\n"},
};

// The same words in the shape of WordNet's.
const std::vector<TinyEntry> kThesaurus = {
    {"cold", "cold\n     adj 1: having a low temperature [syn: {frigid}, {icy}]\n"},
    {"frigid", "frigid\n     adj 1: extremely cold [syn: {cold}]\n"},
};

// websterd on a free loopback port with these arguments added.
std::unique_ptr<websterd::test_support::WebsterdProcess> StartWebsterd(
    std::vector<std::string> arguments) {
    // Port 0 lets the operating system pick a free port, so the real number is known only from
    // WaitUntilListening(). The fixed options go in front of the caller's, and an empty list
    // therefore still gives a server on loopback.
    arguments.insert(arguments.begin(), {"--listen", "127.0.0.1", "--port", "0"});
    return std::make_unique<websterd::test_support::WebsterdProcess>(arguments);
}

// Drives the client through its own widgets against a server process. Qt Test runs init() before
// and cleanup() after each test slot, so no transcript, word history or settings carry over from
// one test to the next. A test presses a button through LookUp(), waits with a QTRY_ macro for the
// first visible effect of the answer, and then checks the rest with plain comparisons.
class EndToEndTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void defineShowsTheTextAndOffersTheCrossReferences();
    void thesaurusLooksUpTheWordInTheThesaurus();
    void completeFillsTheWordBox();
    void completeOfSeveralWordsFillsTheWordBoxWithAll();
    void completeOfACommonPrefixSaysHowManyWordsMatch();
    void endingsListTheWordsThatBeginWithIt();
    void aMisspelledWordOffersSpellings();
    void aCandidateChosenFromTheWordListIsDefined();
    void gcideLetterCodesReadAsPlainText();
    void theDictionariesThatComeWithTheServerAnswer();

  private:
    void LookUp(const char* word, int button);
    QString Status() const { return program_->window().statusLine()->text(); }
    QStringList WordList() const;

    // Readable to the unprivileged user that websterd serves as when the tests run as root.
    std::unique_ptr<ScratchFolder> folder_;
    std::unique_ptr<websterd::test_support::WebsterdProcess> server_;
    // Holds the server's port for the program. It is kept as a member because the last test
    // rewrites it and starts a second program from it.
    std::unique_ptr<SettingsFile> settings_;
    std::unique_ptr<LexidorProgram> program_;
};

// Each step needs the one before it: the server is given the paths of index files that must
// already exist, its port is known only once it listens, the settings carry that port, and the
// program is started from those settings.
void EndToEndTest::init() {
    folder_ = std::make_unique<ScratchFolder>();
    const std::filesystem::path& folder = folder_->Path();
    // The two databases are stored in different formats, this one dictzip and the thesaurus plain,
    // so between them the tests read both.
    const auto dictionary =
        WriteTinyDictionary(folder, "dictionary", kDictionary, DataFormat::kDictzip);
    const auto thesaurus = WriteTinyDictionary(folder, "thesaurus", kThesaurus, DataFormat::kPlain);
    server_ = StartWebsterd({"--index", "dictionary=" + dictionary.string(), "--index",
                             "thesaurus=" + thesaurus.string()});
    const uint16_t port = server_->WaitUntilListening();
    // A port of 0 means the server never came to listen; its error output then becomes the failure
    // message. A failure here ends init(), and Qt Test does not run the test slot.
    QVERIFY2(port != 0, server_->Stderr().c_str());
    settings_ = std::make_unique<SettingsFile>();
    settings_->Write(OneServer(port));
    program_ = Start(*settings_);
    QVERIFY(program_->ReadyForMessageLoop());
}

// Takes things down in the reverse order of init(): the client goes while its server still runs,
// and the server stops before the folder with its index files is removed.
void EndToEndTest::cleanup() {
    program_.reset();
    settings_.reset();
    server_.reset();
    folder_.reset();
}

// Returns as soon as the button is clicked, without waiting for the server's answer. The first
// check that depends on the answer must therefore be a QTRY_ one.
void EndToEndTest::LookUp(const char* word, int button) {
    program_->wordBox()->setEditText(QString::fromLatin1(word));
    QTest::mouseClick(program_->window().button(button), Qt::LeftButton);
}

QStringList EndToEndTest::WordList() const {
    QStringList items;
    QComboBox* list = program_->window().wordList();
    for (int i = 0; i < list->count(); ++i) {
        items << list->itemText(i);
    }
    return items;
}

void EndToEndTest::defineShowsTheTextAndOffersTheCrossReferences() {
    LookUp("ice", IDC_DEFINE);
    // The entry holds "{icicle} and {ice cream}"; the transcript shows the words without braces,
    // and the same two words turn up in the word list in the order of the text.
    QTRY_VERIFY(Transcript(*program_).contains(
        QStringLiteral("   Water frozen solid; see icicle and ice cream.\n")));
    QVERIFY(Transcript(*program_).contains(QStringLiteral("----------\nIce \\Ice\\, n.\n")));
    QCOMPARE(Status(), QStringLiteral("Cross References:"));
    QCOMPARE(WordList(), (QStringList{QStringLiteral("icicle"), QStringLiteral("ice cream")}));
    QCOMPARE(program_->window().wordList()->currentIndex(), 0);
    // A defined word becomes the first item of the word box's history. LookUp() sets only the edit
    // text, so the item comes from the program.
    QCOMPARE(program_->wordBox()->itemText(0), QStringLiteral("ice"));
}

void EndToEndTest::thesaurusLooksUpTheWordInTheThesaurus() {
    LookUp("cold", IDC_THESAURUS);
    QTRY_VERIFY(Transcript(*program_).contains(
        QStringLiteral("adj 1: having a low temperature [syn: frigid, icy]\n")));
    // "not warm" stands only in the dictionary's entry for cold, so its absence shows that the
    // thesaurus alone answered.
    QVERIFY(!Transcript(*program_).contains(QStringLiteral("not warm")));
    QCOMPARE(WordList(), (QStringList{QStringLiteral("frigid"), QStringLiteral("icy")}));
    // The thesaurus is not the dictionary: a Define afterwards asks the dictionary again.
    LookUp("cold", IDC_DEFINE);
    QTRY_VERIFY(
        Transcript(*program_).contains(QStringLiteral("Having a low temperature; not warm.")));
}

void EndToEndTest::completeFillsTheWordBox() {
    // "icic" begins just one headword, icicle, so the completion is unambiguous and the status
    // line stays empty.
    LookUp("icic", IDC_COMPLETE);
    QTRY_COMPARE(program_->wordBox()->currentText(), QStringLiteral("icicle"));
    QCOMPARE(Status(), QString());
}

void EndToEndTest::completeOfSeveralWordsFillsTheWordBoxWithAll() {
    // The space is part of the word on the way out and back: "ice cr" matches only "ice cream",
    // and the box must not end up with "ice" alone.
    LookUp("ice cr", IDC_COMPLETE);
    QTRY_COMPARE(program_->wordBox()->currentText(), QStringLiteral("ice cream"));
    QCOMPARE(Status(), QString());
}

void EndToEndTest::completeOfACommonPrefixSaysHowManyWordsMatch() {
    LookUp("ic", IDC_COMPLETE);
    // The four are ice, ice cream, icicle and icy. With more than one match the typed text is left
    // as it was.
    QTRY_COMPARE(Status(), QStringLiteral("Ambiguous! Matches 4 other words."));
    QCOMPARE(program_->wordBox()->currentText(), QStringLiteral("ic"));
}

void EndToEndTest::endingsListTheWordsThatBeginWithIt() {
    LookUp("ic", IDC_ENDINGS);
    QTRY_COMPARE(WordList(), (QStringList{QStringLiteral("ice"), QStringLiteral("ice cream"),
                                          QStringLiteral("icicle"), QStringLiteral("icy")}));
    QCOMPARE(Status(), QStringLiteral("Choose a word:"));
    // Endings neither writes to the transcript nor enters the word in the history.
    QVERIFY(!Transcript(*program_).contains(QStringLiteral("----------")));
    // The count can be exactly 0 because init() gave this test a fresh settings file.
    QCOMPARE(program_->wordBox()->count(), 0);
}

// "icee" is one letter away from ice and two from icy, while cream is much further off. The checks
// ask only for these words, leaving open what else is offered and in which order.
void EndToEndTest::aMisspelledWordOffersSpellings() {
    LookUp("icee", IDC_DEFINE);
    QTRY_COMPARE(Status(), QStringLiteral("Word not in dictionary. Do you mean:"));
    QVERIFY(WordList().contains(QStringLiteral("ice")));
    QVERIFY(WordList().contains(QStringLiteral("icy")));
    QVERIFY(!WordList().contains(QStringLiteral("cream")));
}

void EndToEndTest::aCandidateChosenFromTheWordListIsDefined() {
    LookUp("ic", IDC_ENDINGS);
    QComboBox* wordList = program_->window().wordList();
    // The list must be filled before the keys are sent, or Down would have nothing to move
    // through.
    QTRY_COMPARE(wordList->count(), 4);
    // Down twice from the first item: ice, ice cream, icicle.
    wordList->setFocus();
    QTest::keyClick(wordList, Qt::Key_Down);
    QTest::keyClick(wordList, Qt::Key_Down);
    // Moving through the list copies the chosen word into the word box at once, with no request to
    // wait for; the Define click below then sends that word.
    QCOMPARE(program_->wordBox()->currentText(), QStringLiteral("icicle"));
    QTest::mouseClick(program_->window().button(IDC_DEFINE), Qt::LeftButton);
    QTRY_VERIFY(Transcript(*program_).contains(
        QStringLiteral("   A hanging spike of ice, formed by dripping water.\n")));
    QCOMPARE(Status(), QStringLiteral("Cross References:"));
    QCOMPARE(WordList(), QStringList{QStringLiteral("ice")});
}

// Letter codes in brackets become plain letters: "[ae]ppel" reads "aeppel", "ob[*u]lys" reads
// "obulys" and "f['e]" reads "fe". Ordinary brackets, such as those around the etymology, stay.
void EndToEndTest::gcideLetterCodesReadAsPlainText() {
    LookUp("apple", IDC_DEFINE);
    QTRY_VERIFY(Transcript(*program_).contains(
        QStringLiteral("Apple \\Ap\"ple\\ (ap\"p'l), n. [OE. appel, eppel, AS. aeppel,\n"
                       "   aepl; akin to Fries. & D. appel, OHG, aphul, aphol, G.\n"
                       "   apfel, Icel. epli, Sw. aple, Dan. aeble, Gael. ubhall,\n"
                       "   W. afal, Arm. aval, Lith. obulys, Russ. iabloko; of\n")));
    // The headword offered is the rendered one, and asking for it finds the entry again.
    LookUp("caf", IDC_ENDINGS);
    // The index holds "Caf'e", yet the list must offer "Cafe". The Define that follows sends the
    // spelling without the apostrophe and must still reach the same entry.
    QTRY_COMPARE(WordList(), QStringList{QStringLiteral("Cafe")});
    LookUp("Cafe", IDC_DEFINE);
    QTRY_VERIFY(Transcript(*program_).contains(
        QStringLiteral("Cafe \\Ca`fe\"\\ (ka*fa\"), n.\n   A coffeehouse.\n")));
}

// GCIDE and WordNet as websterd serves them when no index is named: what a user of
// scripts/run meets.
void EndToEndTest::theDictionariesThatComeWithTheServerAnswer() {
    // Both index files are needed, since the test asks the dictionary and the thesaurus; with
    // either one absent it is skipped, not failed.
    if (!QFile::exists(QStringLiteral("/usr/share/dictd/gcide.index")) ||
        !QFile::exists(QStringLiteral("/usr/share/dictd/wn.index"))) {
        QSKIP("the dict-gcide and dict-wn packages are not installed");
    }
    // The program from init() is already set up for the small test server, so it is ended before
    // the settings name the new port and a new program is started from them.
    program_.reset();
    const std::unique_ptr<websterd::test_support::WebsterdProcess> realServer = StartWebsterd({});
    const uint16_t port = realServer->WaitUntilListening();
    QVERIFY2(port != 0, realServer->Stderr().c_str());
    settings_->Write(OneServer(port));
    program_ = Start(*settings_);

    LookUp("apple", IDC_DEFINE);
    QTRY_VERIFY(Transcript(*program_).contains(
        QStringLiteral("1. The fleshy pome or fruit of a rosaceous tree (Pyrus\n")));
    QVERIFY(Transcript(*program_).contains(
        QStringLiteral("Apple \\Ap\"ple\\ (ap\"p'l), n. [OE. appel, eppel, AS. aeppel,\n")));
    QCOMPARE(Status(), QStringLiteral("Cross References:"));
    // The installed dictionaries are large, so this test mostly looks for one expected word in a
    // list instead of comparing the whole list.
    QVERIFY(WordList().contains(QStringLiteral("Apple tree")));

    LookUp("cold", IDC_THESAURUS);
    QTRY_VERIFY(Transcript(*program_).contains(
        QStringLiteral("adj 1: having a low or inadequate temperature")));
    QVERIFY(WordList().contains(QStringLiteral("frigid")));

    LookUp("applej", IDC_COMPLETE);
    QTRY_COMPARE(program_->wordBox()->currentText(), QStringLiteral("applejack"));

    LookUp("aple", IDC_DEFINE);
    QTRY_COMPARE(Status(), QStringLiteral("Word not in dictionary. Do you mean:"));
    QVERIFY(WordList().contains(QStringLiteral("Apple")));

    LookUp("applej", IDC_ENDINGS);
    QTRY_COMPARE(WordList(), QStringList{QStringLiteral("applejack")});
    QCOMPARE(Status(), QStringLiteral("Choose a word:"));
}

}  // namespace
}  // namespace lexidor::test_support

// Supplies main() with a QApplication, which the widgets need. The class sits in an unnamed
// namespace but can be named here because this is the same source file.
QTEST_MAIN(lexidor::test_support::EndToEndTest)
#include "end_to_end_test.moc"
