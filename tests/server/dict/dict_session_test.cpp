// Every DICT command and its reply, byte for byte, over a tiny dictionary and thesaurus written
// by the test: the banner, each command in any case, each error code, quoted words, doubled
// periods, the MIME option and the end of a conversation.
#include "server/dict/dict_session.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"
#include "tests/support/tiny_dictionary.h"

namespace websterd {
namespace {

using lexidor::test_support::DataFormat;
using lexidor::test_support::ScratchFolder;
using lexidor::test_support::TinyEntry;
using lexidor::test_support::WriteTinyDictionary;

// The first two entries describe the dictionary and are not counted as words: the short one gives
// the description "A tiny dictionary" in the 151 and SHOW DB lines, and the info one gives the
// text of SHOW INFO, sent without its headword line. apple and Apple fold to one headword with two
// definitions, so these eight entries make 5 headwords in SHOW SERVER. The lines of dot that open
// with a period must go out as "..", "..." and "..x".
const std::vector<TinyEntry> kDictionary = {
    {"00-database-short", "00-database-short\n     A tiny dictionary\n"},
    {"00-database-info", "00-database-info\nA tiny dictionary for tests.\n.dotted line\n"},
    {"apple", "apple\n   A fruit.\n"},
    {"Apple", "Apple\n   To grow like a fruit.\n"},
    {"apply", "apply\n   To put to use.\n"},
    {"ice cream", "ice cream\n   Frozen.\n"},
    {"say \"hi\"", "say \"hi\"\n   A greeting.\n"},
    {"dot", "dot\n.\n..\n.x\n"},
};

// Without the 00-database entries the description falls back to the database's name, and SHOW INFO
// says that no information is given. apple stands in both databases and cold in this one alone,
// which tells * (search them all) from ! (stop at the first database that has a match).
const std::vector<TinyEntry> kThesaurus = {
    {"apple", "apple\n   n: fruit\n"},
    {"cold", "cold\n   adj: chilly\n"},
};

// Runs with the data plain and compressed. The expected replies are the same literals for both, so
// the storage format must not show on the wire.
class DictSessionTest : public ::testing::TestWithParam<DataFormat> {
  protected:
    // The order of the list given to Load matters to the expected replies: the dictionary comes
    // first in SHOW DB and in answers for *, and ! tries it before the thesaurus.
    void SetUp() override {
        const auto dictionary =
            WriteTinyDictionary(scratch_.Path(), "tiny", kDictionary, GetParam());
        // Both databases go into one folder, so their base names, tiny and thes, must differ.
        const auto thesaurus = WriteTinyDictionary(scratch_.Path(), "thes", kThesaurus, GetParam());
        std::string error;
        // Requests and replies use the names paired with the paths here, not the file names.
        databases_ = Databases::Load(
            {{"dictionary", dictionary.string()}, {"thesaurus", thesaurus.string()}}, error);
        // A fatal failure in SetUp keeps the test body from running, so a failed load is reported
        // with its error and the null pointer is not dereferenced below.
        ASSERT_NE(databases_, nullptr) << error;
        session_ = std::make_unique<DictSession>(*databases_, identity_, 7);
    }

    // Sends one line that must leave the conversation open, and returns its reply alone, since the
    // string starts empty on each call. QUIT and lines over the limit cannot go through here, as
    // they return kClose. The check is EXPECT because gtest's fatal ASSERT needs a function that
    // returns void.
    std::string Ask(std::string_view line) {
        std::string reply;
        EXPECT_EQ(session_->HandleLine(line, reply), DictSession::After::kKeepOpen) << line;
        return reply;
    }

    // Members are destroyed from last to first: the session goes before the databases it was built
    // on, and the folder that holds their files goes last.
    ScratchFolder scratch_;
    // The host name, the server's name and version, and the part of the message id that stands
    // between the session's number and the host.
    const DictServerIdentity identity_{"testhost", "websterd 9.9", "123.456"};
    std::unique_ptr<Databases> databases_;
    std::unique_ptr<DictSession> session_;
};

// The reply is a std::string because some of the expected texts are joined at run time from
// kDictionaryLine.
struct Exchange {
    const char* request;
    std::string reply;
};

// The dictionary's line in SHOW DB, without its line end: whoever joins it into a reply adds the
// CR LF.
const std::string kDictionaryLine = "dictionary \"A tiny dictionary\"";

TEST_P(DictSessionTest, GreetsWithTheMessageId) {
    std::string greeting;
    session_->AppendGreeting(greeting);
    // The message id is joined from three sources: 7, the number given to the session in SetUp,
    // then 123.456 and testhost from the identity.
    EXPECT_EQ(greeting, "220 testhost websterd 9.9 <mime> <7.123.456@testhost>\r\n");
}

TEST_P(DictSessionTest, RepliesToEachCommand) {
    // The exchanges run in order over one session, so none may change how a later one is answered;
    // OPTION MIME, which would add a header to the texts after it, has a test of its own. Names of
    // databases match in any case, and the 151 line gives the folded headword while the body keeps
    // the entry's spelling. An empty quoted word is still a parameter, hence 552 and not 501. A
    // regular expression that cannot be used is also 552. The strategy "." finds cold from colt,
    // one edit away.
    const Exchange exchanges[] = {
        // DEFINE: one 151 for each entry, the headword, the database and its description.
        {"DEFINE dictionary apple",
         "150 2 definitions retrieved\r\n"
         "151 \"apple\" dictionary \"A tiny dictionary\"\r\napple\r\n   A fruit.\r\n.\r\n"
         "151 \"apple\" dictionary \"A tiny dictionary\"\r\nApple\r\n   To grow like a "
         "fruit.\r\n.\r\n"
         "250 ok\r\n"},
        {"define THESAURUS Apple",
         "150 1 definitions retrieved\r\n"
         "151 \"apple\" thesaurus \"thesaurus\"\r\napple\r\n   n: fruit\r\n.\r\n250 ok\r\n"},
        {"DEFINE * apple",
         "150 3 definitions retrieved\r\n"
         "151 \"apple\" dictionary \"A tiny dictionary\"\r\napple\r\n   A fruit.\r\n.\r\n"
         "151 \"apple\" dictionary \"A tiny dictionary\"\r\nApple\r\n   To grow like a "
         "fruit.\r\n.\r\n"
         "151 \"apple\" thesaurus \"thesaurus\"\r\napple\r\n   n: fruit\r\n.\r\n250 ok\r\n"},
        {"DEFINE ! cold",
         "150 1 definitions retrieved\r\n"
         "151 \"cold\" thesaurus \"thesaurus\"\r\ncold\r\n   adj: chilly\r\n.\r\n250 ok\r\n"},
        {"DEFINE ! apply",
         "150 1 definitions retrieved\r\n"
         "151 \"apply\" dictionary \"A tiny dictionary\"\r\napply\r\n   To put to use.\r\n.\r\n"
         "250 ok\r\n"},
        // Quoted words, and quotes in a headword sent back escaped.
        {"DEFINE dictionary \"ice cream\"",
         "150 1 definitions retrieved\r\n"
         "151 \"ice cream\" dictionary \"A tiny dictionary\"\r\nice cream\r\n   Frozen.\r\n.\r\n"
         "250 ok\r\n"},
        {"DEFINE dictionary 'ice cream'",
         "150 1 definitions retrieved\r\n"
         "151 \"ice cream\" dictionary \"A tiny dictionary\"\r\nice cream\r\n   Frozen.\r\n.\r\n"
         "250 ok\r\n"},
        {"DEFINE dictionary 'say \"hi\"'",
         "150 1 definitions retrieved\r\n"
         "151 \"say \\\"hi\\\"\" dictionary \"A tiny dictionary\"\r\nsay \"hi\"\r\n   A "
         "greeting.\r\n.\r\n250 ok\r\n"},
        // Periods that open a line are doubled.
        {"DEFINE dictionary dot",
         "150 1 definitions retrieved\r\n"
         "151 \"dot\" dictionary \"A tiny dictionary\"\r\ndot\r\n..\r\n...\r\n..x\r\n.\r\n"
         "250 ok\r\n"},
        {"DEFINE * pear", "552 no match\r\n"},
        {"DEFINE dictionary \"\"", "552 no match\r\n"},
        {"DEFINE nothing apple", "550 invalid database, use \"SHOW DB\" for list of databases\r\n"},
        // MATCH.
        {"MATCH * prefix app",
         "152 3 matches found\r\n"
         "dictionary \"apple\"\r\ndictionary \"apply\"\r\nthesaurus \"apple\"\r\n.\r\n250 ok\r\n"},
        {"MATCH ! exact apple", "152 1 matches found\r\ndictionary \"apple\"\r\n.\r\n250 ok\r\n"},
        {"match thesaurus . colt", "152 1 matches found\r\nthesaurus \"cold\"\r\n.\r\n250 ok\r\n"},
        {"MATCH dictionary re \"^ice c\"",
         "152 1 matches found\r\ndictionary \"ice cream\"\r\n.\r\n250 ok\r\n"},
        {"MATCH * substring zz", "552 no match\r\n"},
        {"MATCH * re (", "552 no match\r\n"},
        {"MATCH nothing exact apple",
         "550 invalid database, use \"SHOW DB\" for list of databases\r\n"},
        {"MATCH * nprefix apple",
         "551 invalid strategy, use \"SHOW STRAT\" for a list of strategies\r\n"},
        // SHOW.
        {"SHOW DB", "110 2 databases present\r\n" + kDictionaryLine +
                        "\r\nthesaurus \"thesaurus\"\r\n.\r\n250 ok\r\n"},
        {"show databases", "110 2 databases present\r\n" + kDictionaryLine +
                               "\r\nthesaurus \"thesaurus\"\r\n.\r\n250 ok\r\n"},
        {"SHOW INFO dictionary",
         "112 database information follows\r\nA tiny dictionary for tests.\r\n..dotted line\r\n"
         ".\r\n250 ok\r\n"},
        {"SHOW INFO thesaurus",
         "112 database information follows\r\nNo information is given for thesaurus.\r\n.\r\n"
         "250 ok\r\n"},
        {"SHOW INFO nothing", "550 invalid database, use \"SHOW DB\" for list of databases\r\n"},
        {"SHOW INFO *", "550 invalid database, use \"SHOW DB\" for list of databases\r\n"},
        {"SHOW SERVER",
         "114 server information follows\r\nwebsterd 9.9 on testhost\r\n\r\n"
         "dictionary: 5 headwords\r\nthesaurus: 2 headwords\r\n.\r\n250 ok\r\n"},
        // The others.
        {"CLIENT dict 1.13.0/rf on Linux", "250 ok\r\n"},
        {"STATUS", "210 status ok\r\n"},
        {"AUTH user secret", "502 command not implemented\r\n"},
        {"SASLAUTH PLAIN", "502 command not implemented\r\n"},
        {"saslresp abc", "502 command not implemented\r\n"},
        // Errors of syntax.
        {"HELLO", "500 syntax error, command not recognized\r\n"},
        {"", "500 syntax error, command not recognized\r\n"},
        {"DEFINE", "501 syntax error, illegal parameters\r\n"},
        {"DEFINE dictionary", "501 syntax error, illegal parameters\r\n"},
        {"DEFINE dictionary ice cream", "501 syntax error, illegal parameters\r\n"},
        {"DEFINE dictionary \"ice", "501 syntax error, illegal parameters\r\n"},
        {"MATCH * prefix", "501 syntax error, illegal parameters\r\n"},
        {"SHOW", "501 syntax error, illegal parameters\r\n"},
        {"SHOW NOTHING", "501 syntax error, illegal parameters\r\n"},
        {"SHOW INFO", "501 syntax error, illegal parameters\r\n"},
        {"SHOW DB extra", "501 syntax error, illegal parameters\r\n"},
        {"OPTION", "501 syntax error, illegal parameters\r\n"},
        {"OPTION GZIP", "503 command parameter not implemented\r\n"},
    };
    for (const Exchange& exchange : exchanges) {
        // The request is printed on a failure, since the line number is the same for the whole
        // table; the loop then goes on to the next exchange.
        EXPECT_EQ(Ask(exchange.request), exchange.reply) << exchange.request;
    }
}

TEST_P(DictSessionTest, ListsStrategiesAndHelp) {
    const std::string strategies = Ask("SHOW STRAT");
    // The count in the 111 line must agree with the lines below it, so a new strategy changes
    // both.
    EXPECT_EQ(strategies,
              "111 11 strategies available\r\n"
              "exact \"Match headwords exactly\"\r\n"
              "prefix \"Match prefixes\"\r\n"
              "suffix \"Match suffixes\"\r\n"
              "substring \"Match a substring anywhere in a headword\"\r\n"
              "word \"Match a separate word within headwords\"\r\n"
              "first \"Match the first word of headwords\"\r\n"
              "last \"Match the last word of headwords\"\r\n"
              "soundex \"Match by the Soundex code\"\r\n"
              "lev \"Match headwords within one edit\"\r\n"
              "re \"POSIX extended regular expressions\"\r\n"
              "regexp \"POSIX basic regular expressions\"\r\n"
              ".\r\n250 ok\r\n");
    // The long name, in lower case, must give the same bytes as the short one.
    EXPECT_EQ(Ask("show strategies"), strategies);
    const std::string help = Ask("HELP");
    // Only the two ends of the help are fixed, so its wording can change freely; the second check
    // still needs the text to be closed by a lone period and followed by 250.
    EXPECT_TRUE(help.starts_with("113 help text follows\r\nDEFINE database word ")) << help;
    EXPECT_TRUE(help.ends_with("\r\n.\r\n250 ok\r\n")) << help;
}

TEST_P(DictSessionTest, MimeHeadersOpenEveryTextFromTheOptionOn) {
    // The empty line at the end is part of the header: it parts the header from the text.
    const std::string header =
        "Content-type: text/plain; charset=utf-8\r\nContent-transfer-encoding: 8bit\r\n\r\n";
    // The option holds for the rest of the session, so it has to be sent before the requests
    // below.
    EXPECT_EQ(Ask("OPTION MIME"), "250 ok - using MIME headers\r\n");
    // For DEFINE the header belongs to the definition's text, so it follows the 151 line and not
    // the 150 line.
    EXPECT_EQ(Ask("DEFINE thesaurus cold"),
              "150 1 definitions retrieved\r\n151 \"cold\" thesaurus \"thesaurus\"\r\n" + header +
                  "cold\r\n   adj: chilly\r\n.\r\n250 ok\r\n");
    // A list is one text: the header comes once, after the status line and ahead of the first
    // match.
    EXPECT_EQ(Ask("MATCH thesaurus exact cold"),
              "152 1 matches found\r\n" + header + "thesaurus \"cold\"\r\n.\r\n250 ok\r\n");
    EXPECT_EQ(Ask("SHOW DB"), "110 2 databases present\r\n" + header + kDictionaryLine +
                                  "\r\nthesaurus \"thesaurus\"\r\n.\r\n250 ok\r\n");
    // A reply that is a status line alone has no text, and so gets no header.
    EXPECT_EQ(Ask("STATUS"), "210 status ok\r\n");
}

// DEFINE and MATCH replies are kept and sent again, each under what it depends on: the
// strategy, the databases named, the header asked for and the word.
TEST_P(DictSessionTest, KeptRepliesAreKeptApartByDatabasesAndHeader) {
    const std::string plain = Ask("DEFINE dictionary apple");
    // Neither the case of the database's name nor that of the word changes a DEFINE reply.
    EXPECT_EQ(Ask("DEFINE DICTIONARY Apple"), plain);
    // The same word over all the databases: three definitions instead of two, so a reply kept
    // under the word alone would be wrong here.
    const std::string every = Ask("DEFINE * apple");
    EXPECT_NE(every, plain);
    // A second session over the same databases, so that the same request is answered both with the
    // header and without it.
    DictSession mime(*databases_, identity_, 8);
    std::string reply;
    mime.HandleLine("OPTION MIME", reply);
    // Drops the reply to OPTION, so that the search below looks only at the definition.
    reply.clear();
    mime.HandleLine("DEFINE dictionary apple", reply);
    EXPECT_NE(reply.find("Content-type: text/plain; charset=utf-8\r\n"), std::string::npos)
        << reply;
    // Asked again after the other session had its answer: were the header left out of what a reply
    // is kept under, this one could come back with MIME lines in it.
    EXPECT_EQ(Ask("DEFINE dictionary apple"), plain);
    EXPECT_EQ(Ask("DEFINE * apple"), every);
    // MATCH replies too, by strategy and word as given.
    const std::string prefix = Ask("MATCH * prefix app");
    // Same databases and same word as the request before, with only the strategy changed. No
    // headword is exactly app, so the list of prefixes must not be sent here.
    EXPECT_EQ(Ask("MATCH * exact app"), "552 no match\r\n");
    EXPECT_EQ(Ask("MATCH * prefix app"), prefix);
    // Matching ignores case in expressions too, so both spellings must list apple and apply, even
    // though the word is kept as given.
    EXPECT_EQ(Ask("MATCH dictionary re ^APP"), Ask("MATCH dictionary re ^app"));
}

TEST_P(DictSessionTest, QuitAndLinesTooLongEndTheConversation) {
    std::string reply;
    // kClose is only a sign to the caller: the session object itself still answers the lines
    // handed to it below.
    EXPECT_EQ(session_->HandleLine("quit", reply), DictSession::After::kClose);
    EXPECT_EQ(reply, "221 closing connection\r\n");
    reply.clear();
    // "CLIENT " is 7 characters, so the line comes to exactly kMaxRequestLength. CLIENT takes free
    // text, which leaves the length as the only thing that could have the line refused.
    const std::string longest = "CLIENT " + std::string(DictSession::kMaxRequestLength - 7, 'x');
    EXPECT_EQ(session_->HandleLine(longest, reply), DictSession::After::kKeepOpen);
    EXPECT_EQ(reply, "250 ok\r\n");
    reply.clear();
    // One character over the limit is refused by length, though the command is a good one, and the
    // conversation ends.
    EXPECT_EQ(session_->HandleLine(longest + "x", reply), DictSession::After::kClose);
    EXPECT_EQ(reply, "500 line too long\r\n");
}

TEST_P(DictSessionTest, NoDatabasesPresent) {
    std::string error;
    // An empty list is no error: Load gives back a set with no databases in it.
    const auto none = Databases::Load({}, error);
    ASSERT_NE(none, nullptr) << error;
    session_->Rebind(*none);
    // Only the list of databases answers 554. With * there is no name to be invalid, so DEFINE and
    // MATCH over nothing are plain 552 replies.
    EXPECT_EQ(Ask("SHOW DB"), "554 no databases present\r\n");
    EXPECT_EQ(Ask("DEFINE * apple"), "552 no match\r\n");
    EXPECT_EQ(Ask("MATCH * exact apple"), "552 no match\r\n");
    // The empty set is local to this test and goes when its body ends, while the session lives on
    // in the fixture, so the session is given back the databases that outlive it.
    session_->Rebind(*databases_);
    EXPECT_EQ(Ask("MATCH ! exact cold"),
              "152 1 matches found\r\nthesaurus \"cold\"\r\n.\r\n250 ok\r\n");
}

// What the counters are told of each command: its kind, and its reply's class by the status
// code that opens it.
TEST_P(DictSessionTest, TellsEachCommandsKindAndTheClassOfItsReply) {
    struct Counted {
        const char* line;
        DictRequest request;
        DictResult result;
    };
    // A command known by its first word keeps its kind when its parameters are wrong, as "DEFINE
    // dictionary" does. An unclosed quote spoils the whole line, so that one counts as unknown
    // although it starts with DEFINE. SHOW with a subject it does not know has a kind of its own,
    // kShowOther.
    const Counted cases[] = {
        {"DEFINE dictionary apple", DictRequest::kDefine, DictResult::kFound},
        {"DEFINE * pear", DictRequest::kDefine, DictResult::kNoMatch},
        {"DEFINE nothing apple", DictRequest::kDefine, DictResult::kNoDatabase},
        {"DEFINE dictionary", DictRequest::kDefine, DictResult::kSyntax},
        {"MATCH * prefix app", DictRequest::kMatch, DictResult::kFound},
        {"MATCH * nosuch app", DictRequest::kMatch, DictResult::kNoStrategy},
        {"MATCH * exact pear", DictRequest::kMatch, DictResult::kNoMatch},
        {"SHOW DB", DictRequest::kShowDatabases, DictResult::kOk},
        {"show databases", DictRequest::kShowDatabases, DictResult::kOk},
        {"SHOW STRATEGIES", DictRequest::kShowStrategies, DictResult::kOk},
        {"SHOW INFO dictionary", DictRequest::kShowInformation, DictResult::kOk},
        {"SHOW INFO nothing", DictRequest::kShowInformation, DictResult::kNoDatabase},
        {"SHOW SERVER", DictRequest::kShowServer, DictResult::kOk},
        {"SHOW WEATHER", DictRequest::kShowOther, DictResult::kSyntax},
        {"CLIENT test", DictRequest::kClient, DictResult::kOk},
        {"STATUS", DictRequest::kStatus, DictResult::kOk},
        {"HELP", DictRequest::kHelp, DictResult::kOk},
        {"OPTION MIME", DictRequest::kOption, DictResult::kOk},
        {"OPTION COLOUR", DictRequest::kOption, DictResult::kNotImplemented},
        {"AUTH user secret", DictRequest::kAuthentication, DictResult::kNotImplemented},
        {"SASLAUTH PLAIN", DictRequest::kAuthentication, DictResult::kNotImplemented},
        {"FROB", DictRequest::kUnknown, DictResult::kSyntax},
        {"", DictRequest::kUnknown, DictResult::kSyntax},
        {"DEFINE \"unclosed", DictRequest::kUnknown, DictResult::kSyntax},
    };
    for (const Counted& one : cases) {
        Ask(one.line);
        // Describes the last line handled, so it has to be read before the next one is sent.
        const DictOutcome& outcome = session_->LastOutcome();
        // Labels are compared in place of the enum values, so a failure prints words.
        EXPECT_EQ(Label(outcome.request), Label(one.request)) << one.line;
        EXPECT_EQ(Label(outcome.result), Label(one.result)) << one.line;
    }
    std::string reply;
    // Goes to the session directly, because Ask would fail on the kClose that QUIT returns.
    session_->HandleLine("QUIT", reply);
    EXPECT_EQ(Label(session_->LastOutcome().request), "quit");
    EXPECT_EQ(Label(session_->LastOutcome().result), "ok");
    // The reply still holds the answer to QUIT at this point, yet the outcome must be that of the
    // new line: a kind of its own for the length, and the class syntax from its code 500.
    session_->HandleLine(std::string(DictSession::kMaxRequestLength + 1, 'x'), reply);
    EXPECT_EQ(Label(session_->LastOutcome().request), "too_long");
    EXPECT_EQ(Label(session_->LastOutcome().result), "syntax");
}

TEST_P(DictSessionTest, TellsWhichDefineWasAnsweredWithAKeptReply) {
    // Kept when it is asked again, and found the third time.
    for (int time = 0; time < 2; ++time) {
        // The first request finds nothing kept and the second is still worked out anew, so both
        // must report false.
        Ask("DEFINE dictionary apply");
        EXPECT_FALSE(session_->LastOutcome().keptReply) << time;
    }
    Ask("DEFINE dictionary apply");
    EXPECT_TRUE(session_->LastOutcome().keptReply);
    Ask("SHOW DB");
    // The flag must not stay set from the DEFINE before it.
    EXPECT_FALSE(session_->LastOutcome().keptReply) << "each command's own";
}

// A TEST_P runs only when instantiated: the nine tests above run once for each of the two formats,
// 18 runs in all.
INSTANTIATE_TEST_SUITE_P(BothFormats, DictSessionTest,
                         ::testing::Values(DataFormat::kPlain, DataFormat::kDictzip));

}  // namespace
}  // namespace websterd
