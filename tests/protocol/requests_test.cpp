/*
 * Runs the commands that turn the word box into request lines, and checks what they send, write
 * and remember. The host and the server link record into one event list, so the order between
 * requests and window changes can be compared as a whole. One table covers each command with
 * normal, empty, broken and percent-laden words, and a second covers the rule for entering a word
 * in the history. The single tests take up what the tables do not show: reads, failed sends, the
 * length limit and state kept from one command to the next.
 */
#include "protocol/requests.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/transcript.h"
#include "tests/protocol/expected_events.h"
#include "tests/support/recording_host.h"
#include "tests/support/recording_server_link.h"

namespace lexidor {
namespace {

using namespace expected;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

const char kSeparator[] = "----------\r\n";

// The commands with a recording host and a link that logs into it, so that requests and
// window operations stand in one order.
struct Commands {
    // Members are built in the order they are declared: the link needs the host, and the requests
    // need both, so this order must stay.
    RecordingHost host;
    RecordingServerLink link{host};
    Requests requests{host, link};
};

enum class Command { kDefine, kThesaurus, kComplete, kEndings };

void RunCommand(Requests& requests, Command command) {
    // There is no default, so a compiler can warn when a command is added to the enum but not
    // here.
    switch (command) {
        case Command::kDefine:
            requests.Define();
            return;
        case Command::kThesaurus:
            requests.Thesaurus();
            return;
        case Command::kComplete:
            requests.Complete();
            return;
        case Command::kEndings:
            requests.Endings();
            return;
    }
}

struct CommandCase {
    const char* name;
    Command command;
    std::string word;
    // When true, the INDEX line of Define and Thesaurus is left out. Complete and Endings send
    // none in either case.
    bool noIndexChecked;
    std::vector<HostEvent> changes;  // what the window and the wire see, in order
    // The value after this one command: 1 once a line with a word has been sent, 0 if only an
    // INDEX line or nothing went out.
    uint16_t requestSent;
};

void PrintTo(const CommandCase& command, std::ostream* out) {
    *out << command.name;
}

// An empty word box still lets Define and Thesaurus send their INDEX line, but stops the
// separator, the request and the history entry. A word that begins with a line break is cut to
// nothing and ends the same way. The percent rows would come out changed if the word were ever
// used as a format string. Where there is a history entry, it follows the request.
const CommandCase kCommandCases[] = {
    // Define.
    {"define",
     Command::kDefine,
     "apple",
     false,
     {Request("INDEX dictionary\r\n"), Piece(kSeparator), Request("DEFINE apple\r\n"),
      HistoryInsert(0, "apple")},
     1},
    {"define_no_index",
     Command::kDefine,
     "apple",
     true,
     {Piece(kSeparator), Request("DEFINE apple\r\n"), HistoryInsert(0, "apple")},
     1},
    {"define_empty_word_box", Command::kDefine, "", false, {Request("INDEX dictionary\r\n")}, 0},
    {"define_empty_word_box_no_index", Command::kDefine, "", true, {}, 0},
    {"define_inner_space",
     Command::kDefine,
     "ice cream",
     true,
     {Piece(kSeparator), Request("DEFINE ice cream\r\n"), HistoryInsert(0, "ice cream")},
     1},
    {"define_percent",
     Command::kDefine,
     "100%s%n%d",
     true,
     {Piece(kSeparator), Request("DEFINE 100%s%n%d\r\n"), HistoryInsert(0, "100%s%n%d")},
     1},
    {"define_word_as_typed",
     Command::kDefine,
     " Mixed Case ",
     true,
     {Piece(kSeparator), Request("DEFINE  Mixed Case \r\n"), HistoryInsert(0, " Mixed Case ")},
     1},
    // A word is used up to its first line break, so that a request stays one line.
    {"define_word_cut_at_line_feed",
     Command::kDefine,
     "cold adj.\nch",
     true,
     {Piece(kSeparator), Request("DEFINE cold adj.\r\n"), HistoryInsert(0, "cold adj.")},
     1},
    {"define_word_cut_at_carriage_return",
     Command::kDefine,
     "cat\r\nQUIT",
     false,
     {Request("INDEX dictionary\r\n"), Piece(kSeparator), Request("DEFINE cat\r\n"),
      HistoryInsert(0, "cat")},
     1},
    {"define_word_cut_at_lone_carriage_return",
     Command::kDefine,
     "a\rb",
     true,
     {Piece(kSeparator), Request("DEFINE a\r\n"), HistoryInsert(0, "a")},
     1},
    {"define_word_that_begins_with_a_line_break",
     Command::kDefine,
     "\nINDEX thesaurus",
     false,
     {Request("INDEX dictionary\r\n")},
     0},

    // Thesaurus: the same DEFINE line behind its own INDEX line, and no history.
    {"thesaurus",
     Command::kThesaurus,
     "cold",
     false,
     {Request("INDEX thesaurus\r\n"), Piece(kSeparator), Request("DEFINE cold\r\n")},
     1},
    {"thesaurus_no_index",
     Command::kThesaurus,
     "cold",
     true,
     {Piece(kSeparator), Request("DEFINE cold\r\n")},
     1},
    {"thesaurus_word_cut_at_line_feed",
     Command::kThesaurus,
     "cold\nINDEX dictionary",
     false,
     {Request("INDEX thesaurus\r\n"), Piece(kSeparator), Request("DEFINE cold\r\n")},
     1},
    {"thesaurus_empty_word_box",
     Command::kThesaurus,
     "",
     false,
     {Request("INDEX thesaurus\r\n")},
     0},

    // Complete: no INDEX, no separator, the word list kept.
    {"complete", Command::kComplete, "appl", false, {Request("COMPLETE appl\r\n")}, 1},
    {"complete_percent", Command::kComplete, "%s", true, {Request("COMPLETE %s\r\n")}, 1},
    {"complete_empty_word_box", Command::kComplete, "", false, {}, 0},
    {"complete_word_cut_at_line_break",
     Command::kComplete,
     "app\r\nENDINGS x",
     false,
     {Request("COMPLETE app\r\n")},
     1},
    {"complete_word_of_line_breaks_only", Command::kComplete, "\r\n", false, {}, 0},

    // Endings: the word list emptied first, whatever the word box holds.
    {"endings", Command::kEndings, "walk", false, {ResetList(), Request("ENDINGS walk\r\n")}, 1},
    {"endings_empty_word_box", Command::kEndings, "", false, {ResetList()}, 0},
    {"endings_word_cut_at_line_break",
     Command::kEndings,
     "walk\nQUIT",
     false,
     {ResetList(), Request("ENDINGS walk\r\n")},
     1},
};

class CommandTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandTest, SendsItsLinesAndWritesInOrder) {
    const CommandCase& row = GetParam();
    Commands commands;
    commands.host.wordBoxText = row.word;
    commands.host.noIndexChecked = row.noIndexChecked;
    // The list has an old entry in it when the command runs; a command that empties the list shows
    // this as a ResetList event in its row.
    commands.host.wordList = {"kept"};
    RunCommand(commands.requests, row.command);
    // Changes leaves out the questions put to the host, such as reading the word box, which is why
    // the rows do not list them.
    EXPECT_EQ(commands.host.Changes(), row.changes);
    EXPECT_EQ(commands.requests.requestSent(), row.requestSent);
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandTest, ::testing::ValuesIn(kCommandCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RequestsTest, IndexRequestGoesOutBeforeTheWordBoxIsRead) {
    Commands commands;
    commands.host.wordBoxText = "apple";
    commands.requests.Define();
    // Fatal on purpose: the lines below index the list and would run past its end if it were
    // shorter.
    ASSERT_GE(commands.host.events.size(), 3u);
    // The order is the check box, then INDEX, then the word box. This is why Define has already
    // sent its INDEX line by the time it can find the word box empty.
    EXPECT_EQ(commands.host.events[0].kind, HostEventKind::kIsNoIndexChecked);
    EXPECT_EQ(commands.host.events[1], Request("INDEX dictionary\r\n"));
    EXPECT_EQ(commands.host.events[2].kind, HostEventKind::kGetWordBoxText);
}

TEST(RequestsTest, FailedSendsDoNotStopTheCommand) {
    Commands commands;
    // Each send now reports failure, and the callback writes the message that goes with it.
    commands.link.sendResult = 0;
    // What a link with no reachable server writes at each attempt.
    commands.link.onSendRequest = [&](const char*) {
        PrintOutput(commands.host, "Couldn't access a webster host.\n");
    };
    commands.host.wordBoxText = "apple";
    commands.requests.Define();
    // The message stands on both sides of the separator, one for each attempt, so Define went on
    // after the INDEX line had failed.
    EXPECT_EQ(commands.host.transcript,
              "Couldn't access a webster host.\r\n"
              "----------\r\n"
              "Couldn't access a webster host.\r\n");
    EXPECT_THAT(commands.link.requests, ElementsAre("INDEX dictionary\r\n", "DEFINE apple\r\n"));
    // The flag and the history record that a word was asked for, not that the request arrived.
    EXPECT_EQ(commands.requests.requestSent(), 1);
    EXPECT_THAT(commands.host.history, ElementsAre("apple"));
}

TEST(RequestsTest, OnlyTheFirst511CharactersOfAWordAreUsed) {
    // The limit is on the word and not on the line: a full DEFINE line has 7 characters before the
    // word and 2 after it, 520 in all.
    const std::string longest(511, 'w');
    Commands commands;
    // Keeps the INDEX line out, so that the link holds just the three requests with a word.
    commands.host.noIndexChecked = true;
    commands.host.wordBoxText = longest + "beyond";
    commands.requests.Define();
    commands.requests.Complete();
    commands.requests.Endings();
    EXPECT_THAT(commands.link.requests,
                ElementsAre("DEFINE " + longest + "\r\n", "COMPLETE " + longest + "\r\n",
                            "ENDINGS " + longest + "\r\n"));
    // The history gets the cut word, the same text that was sent. The other two commands add
    // nothing to it.
    EXPECT_THAT(commands.host.history, ElementsAre(longest));
}

TEST(RequestsTest, RequestSentStaysSetAndIndexRequestsDoNotSetIt) {
    Commands commands;
    commands.requests.Define();  // empty word box: only the INDEX line
    EXPECT_EQ(commands.requests.requestSent(), 0);
    commands.host.wordBoxText = "apple";
    // This sets the flag. The two commands after it find an empty word box, send nothing, and must
    // not set it back to 0.
    commands.requests.Complete();
    commands.host.wordBoxText = "";
    commands.requests.Complete();
    commands.requests.Endings();
    EXPECT_EQ(commands.requests.requestSent(), 1);
}

struct HistoryCase {
    const char* name;
    // Both lists run from the top of the history down, so a new word is expected at index 0.
    std::vector<std::string> before;
    std::string word;
    std::vector<std::string> after;
};

void PrintTo(const HistoryCase& history, std::ostream* out) {
    *out << history.name;
}

// A word is left out when some item begins with it, letter case aside. The direction matters:
// "cat" is covered by "Catalog", but "catalog" is not covered by "cat" and goes on top. The
// characters [ and { differ by the same single bit as an upper-case and a lower-case letter, so
// that row fails if case is folded by that bit without a check for letters.
const HistoryCase kHistoryCases[] = {
    {"empty_history", {}, "apple", {"apple"}},
    {"new_word_goes_on_top", {"pear", "plum"}, "apple", {"apple", "pear", "plum"}},
    {"same_word", {"pear", "apple"}, "apple", {"pear", "apple"}},
    {"longer_item_begins_with_word", {"Catalog"}, "cat", {"Catalog"}},
    {"word_longer_than_item", {"cat"}, "catalog", {"catalog", "cat"}},
    {"other_case", {"APPLE"}, "apple", {"APPLE"}},
    {"mixed_case_both", {"ApPlE pie"}, "aPpLe", {"ApPlE pie"}},
    {"word_inside_item_only", {"pineapple"}, "apple", {"apple", "pineapple"}},
    {"non_letters_compared_exactly", {"a[b"}, "a{b", {"a{b", "a[b"}},
    {"match_deep_in_list", {"a", "b", "c", "d", "cherry"}, "Cher", {"a", "b", "c", "d", "cherry"}},
};

class HistoryTest : public ::testing::TestWithParam<HistoryCase> {};

TEST_P(HistoryTest, DefineEntersTheWordUnlessAnItemBeginsWithIt) {
    const HistoryCase& row = GetParam();
    Commands commands;
    // The INDEX line has no bearing on the history, so it is switched off.
    commands.host.noIndexChecked = true;
    commands.host.history = row.before;
    commands.host.wordBoxText = row.word;
    commands.requests.Define();
    EXPECT_EQ(commands.host.history, row.after);
}

INSTANTIATE_TEST_SUITE_P(Histories, HistoryTest, ::testing::ValuesIn(kHistoryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The second Define finds the item that the first one entered, and a word counts as the beginning
// of itself.
TEST(RequestsTest, DefineOfTheSameWordTwiceEntersItOnce) {
    Commands commands;
    commands.host.wordBoxText = "apple";
    commands.requests.Define();
    commands.requests.Define();
    EXPECT_THAT(commands.host.history, ElementsAre("apple"));
}

// Here the history is empty, so no item could hide an entry made by mistake.
TEST(RequestsTest, ThesaurusCompleteAndEndingsLeaveTheHistoryAlone) {
    Commands commands;
    commands.host.wordBoxText = "cold";
    commands.requests.Thesaurus();
    commands.requests.Complete();
    commands.requests.Endings();
    EXPECT_THAT(commands.host.history, IsEmpty());
}

}  // namespace
}  // namespace lexidor
