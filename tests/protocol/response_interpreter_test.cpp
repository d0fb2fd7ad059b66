/*
 * Sends raw server bytes through a real ResponseReader into a real ResponseInterpreter and
 * compares what the host recorder saw with the expected operations. The reader cuts the stream
 * into lines and end-of-response marks, and the interpreter turns these into status texts, beeps,
 * word candidates and transcript pieces according to its response state. A table of replies runs
 * at several receive sizes, so the result may not depend on where a receive ends. The tests below
 * it cover what outlives one reply: the state, the cross-reference count and the closing of the
 * link. Several calls of Receive on one Client continue one stream, since held bytes and state
 * carry over.
 */
#include "protocol/response_interpreter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "protocol/response_reader.h"
#include "protocol/transcript.h"
#include "tests/protocol/expected_events.h"
#include "tests/protocol/stream_feeding.h"
#include "tests/support/fixed_request_record.h"
#include "tests/support/recording_host.h"
#include "tests/support/recording_server_link.h"

namespace lexidor {

// No reply leads to a state outside the four; this puts the interpreter into one.
struct ResponseInterpreterTestPeer {
    static void SetResponseState(ResponseInterpreter& interpreter, uint16_t state) {
        interpreter.responseState_ = state;
    }
};

namespace {

using namespace expected;
using ::testing::ElementsAre;

// The end-of-response mark.
const std::string M = "\x80";

// The reader, the interpreter and their recorders, wired as the client wires them.
struct Client {
    // Members are constructed in the order they are declared, so host has to stand before link,
    // and host, link and requests before the interpreter that is built from them.
    RecordingHost host;
    RecordingServerLink link{host};
    FixedRequestRecord requests;
    ResponseReader reader;
    ResponseInterpreter interpreter{host, link, requests};

    // Pieces of split bytes go in one after another. A failed check inside Feed ends that feeding
    // but not the calling test, which goes on to its own expectations.
    void Receive(const std::string& bytes, size_t split = ResponseReader::kReceiveSize) {
        Feed(reader, interpreter, bytes, split);
    }
};

// Rows fill these fields by position, so a new field belongs at the end with a default, as
// endState has, or every row must change.
struct ReplyCase {
    const char* name;
    // Goes into requests.sent before the bytes arrive. It decides whether a definition sets the
    // status: "DEFINITION 0" gives Status("") with 1 here and no status at all with 0.
    uint16_t requestSent;
    std::string bytes;
    // The complete record in order, not a selection: one extra beep or a status in the wrong place
    // fails the row.
    std::vector<HostEvent> changes;
    // The default suits replies closed by their mark and one-line replies that open nothing. A row
    // whose list or definition is left open has to name the state it stays in.
    ResponseState endState = RS_HEADER;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in a failure
// instead of a dump of the object's bytes.
void PrintTo(const ReplyCase& reply, std::ostream* out) {
    *out << reply.name;
}

// Has to be defined above kReplyCases, as M is: objects of one source file are initialized in the
// order of their definitions, and the rows build their strings from both.
const std::string kUnknown = "unknown server message: ";

// A CR LF reaches the interpreter as one "\n", so unknown headers are expected with "\n", while
// transcript pieces are expected with "\r\n" again. A definition's number is counted down by each
// line taken as a cross-reference, malformed ones included: with 2, "bad" leaves 1, "1 a" leaves
// 0, and "text" is the first transcript piece. From -1 the count moves away from 0, so all three
// lines are candidates. In the row on the longest line, the status holds 511 characters in total:
// 24 of fixed text and 487 of the line.
const ReplyCase kReplyCases[] = {
    // A mark while a header is expected empties the word list, and only that.
    {"mark_alone", 1, M, {ResetList()}},
    {"marks_alone", 1, M + M, {ResetList(), ResetList()}},

    // AMBIGUOUS.
    {"ambiguous_with_number",
     1,
     "AMBIGUOUS 7\r\n" + M,
     {Status("Ambiguous! Matches 7 other words."), Beep(), ResetList()}},
    {"ambiguous_blank_without_number",
     1,
     "AMBIGUOUS \r\n" + M,
     {Status("Ambiguous! Matches 0 other words."), Beep(), ResetList()}},
    {"ambiguous_without_blank",
     1,
     "AMBIGUOUS\r\n" + M,
     {Status(kUnknown + "AMBIGUOUS\n"), Beep(), Beep(), ResetList()}},

    // COMPLETION.
    {"completion", 1, "COMPLETION apple\r\n" + M, {WordBox("apple"), Status(""), ResetList()}},
    {"completion_of_two_words_keeps_both",
     1,
     "COMPLETION Ice cream\r\n" + M,
     {WordBox("Ice cream"), Status(""), ResetList()}},
    {"completion_drops_the_blanks_at_its_end_only",
     1,
     "COMPLETION  ice \t cream \t \r\n" + M,
     {WordBox("ice \t cream"), Status(""), ResetList()}},
    {"completion_of_words_as_websterd_spells_them",
     1,
     "COMPLETION deja vu\r\n" + M,
     {WordBox("deja vu"), Status(""), ResetList()}},
    // Bytes above 127 lose their high bit, as in every reply line; the words stay whole, and
    // a byte that becomes a blank (0xA0) is a blank like any other.
    {"completion_of_words_in_utf8",
     1,
     "COMPLETION d\xc3\xa9j\xc3\xa0 vu\r\n" + M,
     {WordBox("dC)jC  vu"), Status(""), ResetList()}},
    {"completion_of_words_in_latin1",
     1,
     "COMPLETION cr\xe8me br\xfbl\xe9\xa0\r\n" + M,
     {WordBox("crhme br{li"), Status(""), ResetList()}},
    {"completion_without_word_leaves_word_box",
     1,
     "COMPLETION \r\n" + M,
     {Status(""), ResetList()}},
    {"completion_of_blanks_leaves_word_box",
     1,
     "COMPLETION  \t \r\n" + M,
     {Status(""), ResetList()}},
    {"completion_without_request",
     0,
     "COMPLETION pear\r\n" + M,
     {WordBox("pear"), Status(""), ResetList()}},

    // MATCHS, SPELLING, WILD: exact lines, the " 0" forms before the bare ones.
    {"matchs_0", 1, "MATCHS 0\r\n" + M, {Beep(), Status("No matching words!"), ResetList()}},
    {"matchs_list",
     1,
     "MATCHS\r\n1 apple\r\n2 apple pie\r\n" + M,
     {Status("Choose a word:"), Candidate("apple"), Candidate("apple pie")}},
    {"matchs_3",
     1,
     "MATCHS 3\r\n" + M,
     {Status(kUnknown + "MATCHS 3\n"), Beep(), Beep(), ResetList()}},
    {"matchs_00",
     1,
     "MATCHS 00\r\n" + M,
     {Status(kUnknown + "MATCHS 00\n"), Beep(), Beep(), ResetList()}},
    {"matchs_blank",
     1,
     "MATCHS \r\n" + M,
     {Status(kUnknown + "MATCHS \n"), Beep(), Beep(), ResetList()}},
    {"spelling_0", 1, "SPELLING 0\r\n" + M, {Status("No such word!"), Beep(), ResetList()}},
    {"spelling_list",
     1,
     "SPELLING\r\n1 aple\r\n2 apply\r\n" + M,
     {Status("Word not in dictionary. Do you mean:"), Candidate("aple"), Candidate("apply")}},
    {"spelling_3",
     1,
     "SPELLING 3\r\n" + M,
     {Status(kUnknown + "SPELLING 3\n"), Beep(), Beep(), ResetList()}},
    {"spelling_blank",
     1,
     "SPELLING \r\n" + M,
     {Status(kUnknown + "SPELLING \n"), Beep(), Beep(), ResetList()}},
    {"wild_0", 1, "WILD 0\r\n" + M, {Status("No Match!"), Beep(), ResetList()}},
    {"wild_list",
     1,
     "WILD\r\n1 cat\r\n2 cot\r\n" + M,
     {Status("Choose a word:"), Candidate("cat"), Candidate("cot")}},
    {"wild_00",
     1,
     "WILD 00\r\n" + M,
     {Status(kUnknown + "WILD 00\n"), Beep(), Beep(), ResetList()}},
    {"wild_blank", 1, "WILD \r\n" + M, {Status(kUnknown + "WILD \n"), Beep(), Beep(), ResetList()}},

    // Word lines.
    {"word_line_blanks_and_tabs_before_number",
     1,
     "MATCHS\r\n \t 3 ice cream\r\n" + M,
     {Status("Choose a word:"), Candidate("ice cream")}},
    {"malformed_word_lines_are_passed_over",
     1,
     "MATCHS\r\nnumberless\r\n7\r\n7 \t\r\n\r\n1 kept\r\n" + M,
     {Status("Choose a word:"), Candidate("kept")}},
    {"word_list_open_without_mark",
     1,
     "WILD\r\n1 cat\r\n",
     {Status("Choose a word:"), Candidate("cat")},
     RS_WORDLIST},

    // DEFINITION.
    {"definition_0_with_request",
     1,
     "DEFINITION 0\r\none\r\ntwo\r\n" + M,
     {Status(""), Piece("one\r\n"), Piece("two\r\n")}},
    {"definition_0_without_request", 0, "DEFINITION 0\r\none\r\n" + M, {Piece("one\r\n")}},
    {"definition_2_cross_references_then_text",
     1,
     "DEFINITION 2\r\n1 cold\r\n2 frigid\r\nfirst\r\nsecond\r\nthird\r\n" + M,
     {Status("Cross References:"), Candidate("cold"), Candidate("frigid"), Piece("first\r\n"),
      Piece("second\r\n"), Piece("third\r\n")}},
    {"definition_without_number_counts_0",
     1,
     "DEFINITION x\r\n1 text\r\n" + M,
     {Status(""), Piece("1 text\r\n")}},
    {"definition_negative_takes_every_line_as_cross_reference",
     1,
     "DEFINITION -1\r\n1 a\r\n2 b\r\n3 c\r\n" + M,
     {Status("Cross References:"), Candidate("a"), Candidate("b"), Candidate("c")}},
    {"malformed_cross_reference_still_counts",
     1,
     "DEFINITION 2\r\nbad\r\n1 a\r\ntext\r\n" + M,
     {Status("Cross References:"), Candidate("a"), Piece("text\r\n")}},
    {"mark_before_cross_references_are_used_up",
     1,
     "DEFINITION 3\r\n1 a\r\n" + M + "MATCHS 0\r\n" + M,
     {Status("Cross References:"), Candidate("a"), Beep(), Status("No matching words!"),
      ResetList()}},
    {"header_lines_inside_definition_are_text",
     1,
     "DEFINITION 0\r\nMATCHS 0\r\nERROR FATAL x\r\nDEFINITION 2\r\n" + M,
     {Status(""), Piece("MATCHS 0\r\n"), Piece("ERROR FATAL x\r\n"), Piece("DEFINITION 2\r\n")}},
    {"percent_signs_in_definition_text",
     1,
     "DEFINITION 0\r\n100% %s %d %n %%\r\n" + M,
     {Status(""), Piece("100% %s %d %n %%\r\n")}},
    {"empty_definition_line",
     1,
     "DEFINITION 0\r\n\r\n\n" + M,
     {Status(""), Piece("\r\n"), Piece("")}},
    {"definition_lower_case",
     1,
     "definition 0\r\n" + M,
     {Status(kUnknown + "definition 0\n"), Beep(), Beep(), ResetList()}},
    {"cross_references_open_without_mark",
     1,
     "DEFINITION 2\r\n1 a\r\n",
     {Status("Cross References:"), Candidate("a")},
     RS_CROSSREF},
    {"definition_open_without_mark",
     1,
     "DEFINITION 1\r\n1 a\r\n",
     {Status("Cross References:"), Candidate("a")},
     RS_DEFINITION},

    // Without a request of ours, "Cross References:" is shown once until a list opens.
    {"second_definition_without_request_keeps_status",
     0,
     "DEFINITION 1\r\n1 a\r\ntext\r\n" + M + "DEFINITION 3\r\n1 b\r\n" + M,
     {Status("Cross References:"), Candidate("a"), Piece("text\r\n"), Candidate("b")}},
    {"list_between_definitions_shows_status_again",
     0,
     "DEFINITION 1\r\n1 a\r\n" + M + "MATCHS\r\n" + M + "DEFINITION 3\r\n" + M,
     {Status("Cross References:"), Candidate("a"), Status("Choose a word:"),
      Status("Cross References:")}},
    {"definition_0_between_keeps_the_flag",
     0,
     "DEFINITION 1\r\n1 a\r\n" + M + "DEFINITION 0\r\n" + M + "DEFINITION 3\r\n" + M,
     {Status("Cross References:"), Candidate("a")}},
    {"second_definition_with_request_shows_status",
     1,
     "DEFINITION 1\r\n1 a\r\n" + M + "DEFINITION 3\r\n" + M,
     {Status("Cross References:"), Candidate("a"), Status("Cross References:")}},

    // Errors.
    {"error_recoverable",
     1,
     "ERROR RECOVERABLE no such word\r\n" + M,
     {Status("Error:"), Piece("ERROR RECOVERABLE no such word\r\n"), Beep(), Beep(), ResetList()}},
    {"error_recoverable_running_on",
     1,
     "ERROR RECOVERABLEX\r\n" + M,
     {Status("Error:"), Piece("ERROR RECOVERABLEX\r\n"), Beep(), Beep(), ResetList()}},
    {"error_fatal_then_more_lines",
     1,
     "ERROR FATAL going down\r\nMATCHS 0\r\n" + M,
     {Beep(), Beep(), Beep(), Beep(), Piece("ERROR FATAL going down\r\n"), Close(), Beep(),
      Status("No matching words!"), ResetList()}},
    {"error_fatal_running_on",
     1,
     "ERROR FATALITY\r\n",
     {Beep(), Beep(), Beep(), Beep(), Piece("ERROR FATALITY\r\n"), Close()}},
    {"error_of_another_kind",
     1,
     "ERROR SOMETHING\r\n",
     {Status(kUnknown + "ERROR SOMETHING\n"), Beep(), Beep()}},
    {"error_server_text_with_percent",
     1,
     "ERROR RECOVERABLE %s%n\r\n",
     {Status("Error:"), Piece("ERROR RECOVERABLE %s%n\r\n"), Beep(), Beep()}},

    // Unknown headers: the whole line, its line feed included, behind the fixed text.
    {"unknown_header", 1, "HELLO there\r\n", {Status(kUnknown + "HELLO there\n"), Beep(), Beep()}},
    {"unknown_header_with_percent",
     1,
     "%s %d %n\r\n",
     {Status(kUnknown + "%s %d %n\n"), Beep(), Beep()}},
    {"empty_line_as_header", 1, "\n", {Status(kUnknown), Beep(), Beep()}},
    {"unknown_longest_line_is_cut_to_the_buffer",
     1,
     std::string(510, 'u') + "\r\n",
     {Status(kUnknown + std::string(511 - kUnknown.size(), 'u')), Beep(), Beep()}},

    // What the framing does to headers: the high bit is cleared, a bare LF costs a character.
    {"high_bit_header", 1, "\xcd\xc1TCHS 0\r\n", {Beep(), Status("No matching words!")}},
    {"bare_lf_header_loses_last_character",
     1,
     "MATCHS 0\n",
     {Status(kUnknown + "MATCHS \n"), Beep(), Beep()}},
};

// Each parameter pairs a reply with a receive size, so a row added to the table is run at all the
// sizes of ReceiveSplits.
class ReplyTest : public ::testing::TestWithParam<std::tuple<ReplyCase, ReceiveSplit>> {};

TEST_P(ReplyTest, GivesTheHostOperationsInOrder) {
    const auto& [reply, split] = GetParam();
    Client client;
    client.requests.sent = reply.requestSent;
    // With a split of 1, the CR and LF of a line arrive in separate receives, yet the same
    // operations are expected as from one whole receive.
    client.Receive(reply.bytes, split.size);
    EXPECT_EQ(client.host.Changes(), reply.changes);
    // A reply can give the right operations and still leave the wrong state, which would show up
    // only in the reply after it.
    EXPECT_EQ(client.interpreter.responseState(), reply.endState);
}

INSTANTIATE_TEST_SUITE_P(Replies, ReplyTest,
                         ::testing::Combine(::testing::ValuesIn(kReplyCases),
                                            ::testing::ValuesIn(ReceiveSplits())),
                         [](const auto& info) {
                             // The joined name must be unique and made of letters, digits and
                             // underscores, or GoogleTest refuses it. "matchs_0" at one byte runs
                             // as
                             // Replies/ReplyTest.GivesTheHostOperationsInOrder/matchs_0_one_byte.
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

TEST(ResponseInterpreterTest, CrossReferencesJoinWhatTheWordListHeldAndSelectTheFirst) {
    Client client;
    client.requests.sent = 1;
    // Put in by hand before the reply, to show that a DEFINITION header does not empty the list
    // and that the mark ending a definition does not either.
    client.host.wordList = {"earlier"};
    client.Receive("DEFINITION 2\r\n1 cold\r\n2 frigid\r\nfirst\r\nsecond\r\nthird\r\n" + M);
    EXPECT_THAT(client.host.wordList, ElementsAre("earlier", "cold", "frigid"));
    // Index 0 is "earlier", the first word of the whole list, not "cold", the first of the new
    // cross-references.
    EXPECT_EQ(client.host.wordListSelection, 0);
    // The count of 2 is used up by "1 cold" and "2 frigid", so "first" already belongs to the
    // text.
    EXPECT_EQ(client.host.transcript, "first\r\nsecond\r\nthird\r\n");
    EXPECT_EQ(client.host.statusText, "Cross References:");
}

// The count and the shown flag live in the interpreter and not in one reply, so each step here
// depends on what the step before it left behind.
TEST(ResponseInterpreterTest, CrossReferenceCountIsKeptPastAnEarlyMarkUntilTheNextDefinition) {
    Client client;
    client.Receive("DEFINITION 3\r\n1 a\r\n" + M);
    // The header set 3 and "1 a" took one away. The mark ends the reply without clearing the
    // remaining 2.
    EXPECT_EQ(client.interpreter.crossRefCount(), 2);
    EXPECT_EQ(client.interpreter.crossRefsShown(), 1);

    // Opening a word list resets the shown flag, so a later definition may set its status again.
    // "1 b" is a word line and leaves the count alone.
    client.Receive("MATCHS\r\n1 b\r\n" + M);
    EXPECT_EQ(client.interpreter.crossRefCount(), 2);
    EXPECT_EQ(client.interpreter.crossRefsShown(), 0);

    // The new number replaces the old one: 5, not the leftover 2 plus 5.
    client.Receive("DEFINITION 5\r\n");
    EXPECT_EQ(client.interpreter.crossRefCount(), 5);
    EXPECT_EQ(client.interpreter.responseState(), RS_CROSSREF);
}

// Plain truncation to sixteen bits would turn 70000 into 4464 and -70000 into -4464. The expected
// values show that the number is limited to the range instead. 32767 is the largest that fits
// unchanged.
TEST(ResponseInterpreterTest, CountsBeyondSixteenBitsAreTakenAsTheNearestSixteenBitValue) {
    struct Row {
        const char* header;
        int16_t count;
    };
    for (const Row& row :
         {Row{"DEFINITION 70000\r\n", INT16_MAX}, Row{"DEFINITION -70000\r\n", INT16_MIN},
          Row{"DEFINITION 32767\r\n", INT16_MAX}}) {
        SCOPED_TRACE(row.header);
        Client client;
        // The header goes in alone, because a line behind it would already have lowered the count.
        client.Receive(row.header);
        EXPECT_EQ(client.interpreter.crossRefCount(), row.count);
        EXPECT_EQ(client.interpreter.responseState(), RS_CROSSREF);
    }
}

// One line takes -32768 down by one, which wraps round to 32767. That is not 0, so the interpreter
// goes on expecting cross-references.
TEST(ResponseInterpreterTest, NegativeCountRunsDownThroughTheSixteenBitRange) {
    Client client;
    client.Receive("DEFINITION -32768\r\n1 a\r\n");
    EXPECT_EQ(client.interpreter.crossRefCount(), INT16_MAX);
    EXPECT_EQ(client.interpreter.responseState(), RS_CROSSREF);
}

TEST(ResponseInterpreterTest, StateItNeverSetsIsReportedAndLeftForTheHeaderState) {
    // A null line is how the reader hands on a mark, so both kinds of input are tried. The cast
    // gives both elements the type const char*, without which the list's type could not be
    // deduced.
    for (const char* line : {"MATCHS 0\n", static_cast<const char*>(nullptr)}) {
        Client client;
        ResponseInterpreterTestPeer::SetResponseState(client.interpreter, 7);
        // Called directly, without the reader, so the text is written the way the reader would
        // hand it on, ending in "\n" with no CR.
        client.interpreter.HandleServerLine(line);
        // There is no "No matching words!" here: the line that meets the unknown state is used up
        // by the report and not read as a header.
        EXPECT_THAT(client.host.Changes(),
                    ElementsAre(Beep(), Status("error -- Lexidor programmer goofed")));
        // The state is set right along with the report, so the line after it is read as a header
        // again.
        EXPECT_EQ(client.interpreter.responseState(), RS_HEADER);
    }
}

// The end of a connection is not seen by the interpreter. Only the mark closes the definition, so
// the first "MATCHS 0" becomes a transcript piece and the second, behind the mark, is read as a
// header.
TEST(ResponseInterpreterTest, ReplyCutOffBeforeItsMarkLeavesTheStateForTheNextReply) {
    Client client;
    client.requests.sent = 1;
    client.Receive("DEFINITION 0\r\nhalf of it\r\n");
    // A new connection, a new reply: its header is still taken as definition text.
    client.Receive("MATCHS 0\r\n" + M + "MATCHS 0\r\n");
    EXPECT_THAT(client.host.Changes(),
                ElementsAre(Status(""), Piece("half of it\r\n"), Piece("MATCHS 0\r\n"), Beep(),
                            Status("No matching words!")));
}

// When a reply goes past a bound, the report is printed first and the server link is closed after
// it. Unlike a reply that merely stops early, this one also puts the state back to the header.
TEST(ResponseInterpreterTest, ReplyTooLongIsReportedClosedAndWhatItShowedStays) {
    struct Row {
        const char* name;
        std::string bytes;
        // Text lines that reached the transcript before the cut, which makes this the index of the
        // report among the pieces as well.
        size_t transcriptLines;
        // Candidates that stay in the word list after the cut.
        size_t words;
        std::string report;
    };
    // The header and "1 cross" count as lines too, so of the 100000 allowed, 99998 are text, and
    // the next one is cut off. In the list, "MATCHS" is a line but not a word, so 10000 words get
    // in and the one after them is refused. The endless line goes over the byte bound by the 14
    // bytes of its header and never gets a line feed, so none of it is shown.
    const Row rows[] = {
        {"definition text",
         "DEFINITION 1\r\n1 cross\r\n" + RepeatedText("text\r\n", ReplyBounds::kMaxLines),
         ReplyBounds::kMaxLines - 2, 1,
         "Webster server reply too long (over 100000 lines); the rest of it was dropped.\r\n"},
        {"word list", "MATCHS\r\n" + RepeatedText("1 word\r\n", ReplyBounds::kMaxWords + 1), 0,
         ReplyBounds::kMaxWords,
         "Webster server reply too long (over 10000 words); the rest of it was dropped.\r\n"},
        {"one endless line", "DEFINITION 0\r\n" + std::string(ReplyBounds::kMaxBytes, 'e'), 0, 0,
         "Webster server reply too long (over 8 MB); the rest of it was dropped.\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Client client;
        // Leaves a trace in the transcript at the moment of closing, which makes the order of
        // report and close visible. It must be set before the bytes are received.
        client.link.onCloseServer = [&] { PrintOutput(client.host, "closed\n"); };
        client.requests.sent = 1;
        client.Receive(row.bytes);
        // Ends the whole test, not just this row, since without a close there is no report or
        // closing line to compare.
        ASSERT_EQ(client.link.closeCount, 1);
        // The two extra pieces are the report and the "closed" line.
        EXPECT_EQ(client.host.pieces.size(), row.transcriptLines + 2);
        EXPECT_EQ(client.host.pieces[row.transcriptLines], row.report);
        EXPECT_EQ(client.host.pieces.back(), "closed\r\n");
        EXPECT_EQ(client.host.wordList.size(), row.words);
        EXPECT_EQ(client.interpreter.responseState(), RS_HEADER);

        // The next reply is read from its header, on the next connection.
        client.Receive("MATCHS 0\r\n" + M);
        // Had the state stayed in the definition or the word list, this line would have been taken
        // as text or passed over, and the status would be a different one.
        EXPECT_EQ(client.host.statusText, "No matching words!");
    }
}

// The reader asks ExpectsCandidateWord to decide whether a line counts towards the bound on words,
// so the answer has to change with the very line that changes the state.
TEST(ResponseInterpreterTest, WordLinesAndCrossReferencesAreTheCandidateWords) {
    Client client;
    EXPECT_FALSE(client.interpreter.ExpectsCandidateWord());
    client.Receive("DEFINITION 1\r\n");
    EXPECT_TRUE(client.interpreter.ExpectsCandidateWord());
    // One line uses up the count of 1 and moves the state on to definition text.
    client.Receive("1 cross\r\n");
    EXPECT_FALSE(client.interpreter.ExpectsCandidateWord());  // definition text now
    // The mark has to come first: inside the definition, "SPELLING" would be one more line of
    // text.
    client.Receive(M + "SPELLING\r\n");
    EXPECT_TRUE(client.interpreter.ExpectsCandidateWord());
}

// Closing does not stop the lines that have already been received, and the state stays at the
// header, so "DEFINITION 0" behind the error opens a definition as usual.
TEST(ResponseInterpreterTest, FatalErrorClosesWithinTheCallAndTheLinesBehindItAreStillTaken) {
    Client client;
    client.link.onCloseServer = [&] { PrintOutput(client.host, "closed\n"); };
    client.Receive("ERROR FATAL bye\r\nDEFINITION 0\r\nafter\r\n" + M);
    EXPECT_EQ(client.link.closeCount, 1);
    // "closed" stands between the error and "after", so the close ran while the error line was
    // being handled and not once the receive was done.
    EXPECT_EQ(client.host.transcript, "ERROR FATAL bye\r\nclosed\r\nafter\r\n");
    // All four beeps come from the fatal error; the definition behind it adds none.
    EXPECT_EQ(client.host.beepCount, 4);
}

}  // namespace
}  // namespace lexidor
