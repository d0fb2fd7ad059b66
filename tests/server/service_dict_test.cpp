// websterd's DICT side over real sockets: the banner, every command, every error code and
// every strategy byte for byte, pipelined commands, the line limit, and the abuse bounds of the
// webster side held on the DICT side too: costly MATCH requests from 15 connections leave a
// well-behaved client its turn, silent and slow connections cannot hoard the slots, and a
// stderr that nobody reads stops neither answers nor the stop.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/server/service_server.h"
#include "tests/support/tiny_dictionary.h"

namespace websterd::test_support {
namespace {

using lexidor::test_support::DataFormat;
using lexidor::test_support::TinyEntry;
using lexidor::test_support::WriteTinyDictionary;

// Starts websterd with a webster port and a DICT port over small databases written for each test,
// and checks what the DICT port sends. StartDict must run first, since it sets the port that
// clients connect to. Conversations are read until the server closes, so their requests have to
// end with QUIT or with something that makes the server hang up. The load tests build up
// connections or pending work, then check that a newcomer is answered within this time and that
// SIGTERM still ends the process with status 0.
constexpr milliseconds kAnsweredInTime{3000};
// The answer to QUIT, and so the last line of each conversation that ends in order.
const std::string kBye = "221 closing connection\r\n";

std::string Repeated(const std::string& text, int count) {
    std::string copies;
    for (int i = 0; i < count; ++i) {
        copies += text;
    }
    return copies;
}

// A DICT client: reads the banner when it connects, then replies whole by the lines that end
// them.
class DictClient {
  public:
    explicit DictClient(uint16_t port) : client_(port) {}
    TestClient& Socket() { return client_; }

    // What the server sends until it closes, the banner left out.
    std::string ConversationAfterBanner(const std::string& requests) {
        // The connection is closed once this returns, so a client is good for one conversation.
        // The requests must bring that close about themselves.
        std::string bytes;
        EXPECT_TRUE(client_.Send(requests));
        EXPECT_TRUE(client_.ReadUntilClosed(bytes)) << bytes;
        // Cuts after the first line end. If nothing arrived, find gives npos, and npos + 2 wraps
        // round to 1, past the end of an empty string, where substr would throw; the min brings it
        // back to 0.
        return bytes.substr(std::min(bytes.size(), bytes.find("\r\n") + 2));
    }

  private:
    TestClient client_;
};

class DictServiceTest : public ServiceTest {
  protected:
    // Replaces the fixture's inherited SetUp without calling it, and only writes databases: the
    // server is started by each test, some of which first change the databases or limits.
    void SetUp() override {
        // The 00-database-short entry supplies the description in the 151 lines and in SHOW DB,
        // and 00-database-info the text of SHOW INFO. The lone dot under cat is there on purpose:
        // it must go out as two dots, or a client would take it for the end of the text.
        const std::vector<TinyEntry> tiny = {
            {"00-database-short", "00-database-short\n     A tiny dictionary\n"},
            {"00-database-info", "00-database-info\nAbout the tiny dictionary.\n"},
            {"apple", "apple\n   A fruit.\n"},
            {"apple tree", "apple tree\n   A tree.\n"},
            {"applesauce", "applesauce\n   A sauce.\n"},
            {"bobcat", "bobcat\n   A wild cat.\n"},
            {"cat", "cat\n   An animal.\n.\n"},
            {"cat nap", "cat nap\n   A sleep.\n"},
            {"ice cream", "ice cream\n   Frozen.\n"},
            {"pear", "pear\n   A fruit.\n"},
            {"robert", "robert\n   A name.\n"},
        };
        // Has no 00-database-short entry, so the expected replies show its name, thes, in place of
        // a description. Its cat lets the * and ! requests be told apart.
        const std::vector<TinyEntry> thes = {{"cat", "cat\n   n: feline\n"}};
        // One database is compressed and the other plain, so both formats are read in the same
        // run.
        tinyBase_ = WriteTinyDictionary(directory_.Path(), "tiny", tiny, DataFormat::kDictzip);
        thesBase_ = WriteTinyDictionary(directory_.Path(), "thes", thes, DataFormat::kPlain);
    }

    void StartDict(const std::vector<std::string>& options = {},
                   StderrReading stderrReading = StderrReading::kCollected) {
        // Port 0 lets the system choose free ports. The order of the indexes matters: replies for
        // * list tiny before thes, and ! stops at tiny.
        std::vector<std::string> arguments = {"--port",      "0",
                                              "--dict-port", "0",
                                              "--threads",   "2",
                                              "--index",     "tiny=" + tinyBase_.string(),
                                              "--index",     "thes=" + thesBase_.string()};
        // Extra options follow the defaults, so a test can give an option such as --threads a
        // second time with its own value.
        arguments.insert(arguments.end(), options.begin(), options.end());
        Launch launch;
        launch.stderrReading = stderrReading;
        server_ = std::make_unique<WebsterdProcess>(arguments, launch);
        ASSERT_NE(server_->WaitUntilListening(), 0) << server_->Stderr();
        // The two ports are announced on separate lines, so having the webster port does not yet
        // give this one.
        dictPort_ = server_->WaitForPortLine("listening for DICT on ");
        ASSERT_NE(dictPort_, 0) << server_->Stdout() << server_->Stderr();
    }

    // Any database served as tiny must hold pear and the same short description, or the expected
    // reply does not fit. The connection is opened here, after the load is in place, so it has to
    // win a slot as well as a turn.
    void ExpectServedInTime() {
        TestClient client(dictPort_);
        ASSERT_TRUE(client.Send("DEFINE tiny pear\r\nQUIT\r\n"));
        std::string bytes;
        EXPECT_TRUE(client.ReadUntilClosed(bytes, kAnsweredInTime)) << bytes;
        // Compares only the end, because the banner comes first and differs from connection to
        // connection.
        EXPECT_TRUE(bytes.ends_with(
            "150 1 definitions retrieved\r\n151 \"pear\" tiny \"A tiny dictionary\"\r\n"
            "pear\r\n   A fruit.\r\n.\r\n250 ok\r\n" +
            kBye))
            << bytes;
    }

    // An exit status of 0 shows that the process ended by its own orderly path, as one killed by
    // the signal would have no such status.
    void ExpectStopOnSigterm() {
        server_->Signal(SIGTERM);
        EXPECT_EQ(server_->WaitForExit(), 0);
    }

    // StartDict reads these paths when it builds the arguments, so a test may point one at another
    // database beforehand.
    std::filesystem::path tinyBase_;
    std::filesystem::path thesBase_;
    uint16_t dictPort_ = 0;
};

// The request is kept without its line end and the reply without the closing 221, so that the same
// exchanges can be sent one by one or joined into a single conversation.
struct Exchange {
    const char* name;
    std::string request;
    std::string reply;
};

const std::string kTinyLine = "151 \"cat\" tiny \"A tiny dictionary\"\r\n";
const std::string kNoMatch = "552 no match\r\n";

// The replies depend on the entries written in SetUp: adding a headword there can change the
// counts and lists here. For example, prefix app finds apple, apple tree and applesauce, while
// first apple leaves out applesauce, where apple is not a whole word.
std::vector<Exchange> Exchanges() {
    // In the regexp case the doubled escapes put two backslashes before each brace on the wire.
    // Unquoting the word leaves one, giving ^a.*e\{1\}$, the basic form of "exactly one e at the
    // end", which fits all three headwords that begin with a.
    return {
        // Commands.
        {"DEFINE", "DEFINE tiny cat",
         "150 1 definitions retrieved\r\n" + kTinyLine +
             "cat\r\n   An animal.\r\n..\r\n.\r\n"
             "250 ok\r\n"},
        {"DEFINE in any case", "define TINY Cat",
         "150 1 definitions retrieved\r\n" + kTinyLine +
             "cat\r\n   An animal.\r\n..\r\n.\r\n"
             "250 ok\r\n"},
        {"DEFINE every database", "DEFINE * cat",
         "150 2 definitions retrieved\r\n" + kTinyLine + "cat\r\n   An animal.\r\n..\r\n.\r\n" +
             "151 \"cat\" thes \"thes\"\r\ncat\r\n   n: feline\r\n.\r\n250 ok\r\n"},
        {"DEFINE the first that has it", "DEFINE ! cat",
         "150 1 definitions retrieved\r\n" + kTinyLine +
             "cat\r\n   An animal.\r\n..\r\n.\r\n"
             "250 ok\r\n"},
        {"DEFINE a quoted word", "DEFINE tiny 'ice cream'",
         "150 1 definitions retrieved\r\n151 \"ice cream\" tiny \"A tiny dictionary\"\r\n"
         "ice cream\r\n   Frozen.\r\n.\r\n250 ok\r\n"},
        {"MATCH", "MATCH tiny prefix app",
         "152 3 matches found\r\ntiny \"apple\"\r\ntiny \"apple tree\"\r\ntiny \"applesauce\"\r\n"
         ".\r\n250 ok\r\n"},
        {"MATCH every database", "MATCH * exact cat",
         "152 2 matches found\r\ntiny \"cat\"\r\nthes \"cat\"\r\n.\r\n250 ok\r\n"},
        {"MATCH the first that has it", "MATCH ! exact cat",
         "152 1 matches found\r\ntiny \"cat\"\r\n.\r\n250 ok\r\n"},
        {"SHOW DB", "SHOW DB",
         "110 2 databases present\r\ntiny \"A tiny dictionary\"\r\nthes \"thes\"\r\n.\r\n250 "
         "ok\r\n"},
        {"SHOW DATABASES", "show databases",
         "110 2 databases present\r\ntiny \"A tiny dictionary\"\r\nthes \"thes\"\r\n.\r\n250 "
         "ok\r\n"},
        {"SHOW INFO", "SHOW INFO tiny",
         "112 database information follows\r\nAbout the tiny dictionary.\r\n.\r\n250 ok\r\n"},
        {"CLIENT", "CLIENT a test", "250 ok\r\n"},
        {"STATUS", "STATUS", "210 status ok\r\n"},
        {"OPTION MIME", "OPTION MIME", "250 ok - using MIME headers\r\n"},
        // Error codes.
        {"500", "JUMP", "500 syntax error, command not recognized\r\n"},
        {"501", "DEFINE tiny", "501 syntax error, illegal parameters\r\n"},
        {"501 for an open quote", "DEFINE tiny \"cat", "501 syntax error, illegal parameters\r\n"},
        {"502 for AUTH", "AUTH user secret", "502 command not implemented\r\n"},
        {"502 for SASLAUTH", "SASLAUTH PLAIN", "502 command not implemented\r\n"},
        {"503", "OPTION GZIP", "503 command parameter not implemented\r\n"},
        {"550", "DEFINE nothing cat",
         "550 invalid database, use \"SHOW DB\" for list of databases\r\n"},
        {"551", "MATCH tiny nothing cat",
         "551 invalid strategy, use \"SHOW STRAT\" for a list of strategies\r\n"},
        {"552", "DEFINE * zebra", kNoMatch},
        // Strategies.
        {"exact", "MATCH tiny exact CAT", "152 1 matches found\r\ntiny \"cat\"\r\n.\r\n250 ok\r\n"},
        {"prefix", "MATCH tiny prefix cat",
         "152 2 matches found\r\ntiny \"cat\"\r\ntiny \"cat nap\"\r\n.\r\n250 ok\r\n"},
        {"suffix", "MATCH tiny suffix cat",
         "152 2 matches found\r\ntiny \"bobcat\"\r\ntiny \"cat\"\r\n.\r\n250 ok\r\n"},
        {"substring", "MATCH tiny substring ppl",
         "152 3 matches found\r\ntiny \"apple\"\r\ntiny \"apple tree\"\r\ntiny \"applesauce\"\r\n"
         ".\r\n250 ok\r\n"},
        {"word", "MATCH tiny word tree",
         "152 1 matches found\r\ntiny \"apple tree\"\r\n.\r\n250 ok\r\n"},
        {"first", "MATCH tiny first apple",
         "152 2 matches found\r\ntiny \"apple\"\r\ntiny \"apple tree\"\r\n.\r\n250 ok\r\n"},
        {"last", "MATCH tiny last nap",
         "152 1 matches found\r\ntiny \"cat nap\"\r\n.\r\n250 ok\r\n"},
        {"soundex", "MATCH tiny soundex rupert",
         "152 1 matches found\r\ntiny \"robert\"\r\n.\r\n250 ok\r\n"},
        {"lev", "MATCH tiny lev peer", "152 1 matches found\r\ntiny \"pear\"\r\n.\r\n250 ok\r\n"},
        {"the default strategy", "MATCH tiny . peer",
         "152 1 matches found\r\ntiny \"pear\"\r\n.\r\n250 ok\r\n"},
        {"re", "MATCH tiny re \"^(bob)?cat$\"",
         "152 2 matches found\r\ntiny \"bobcat\"\r\ntiny \"cat\"\r\n.\r\n250 ok\r\n"},
        {"regexp", "MATCH tiny regexp \"^a.*e\\\\{1\\\\}$\"",
         "152 3 matches found\r\ntiny \"apple\"\r\ntiny \"apple tree\"\r\ntiny \"applesauce\"\r\n"
         ".\r\n250 ok\r\n"},
        {"an expression that cannot be read", "MATCH tiny re \"(\"", kNoMatch},
        {"no match", "MATCH * exact zebra", kNoMatch},
    };
}

TEST_F(DictServiceTest, AnswersEachCommandOverTheSocket) {
    StartDict();
    std::string all;
    std::string allReplies;
    // A connection of its own for each exchange means a wrong reply is reported under its name and
    // cannot upset the next one.
    for (const Exchange& exchange : Exchanges()) {
        DictClient client(dictPort_);
        EXPECT_EQ(client.ConversationAfterBanner(exchange.request + "\r\nQUIT\r\n"),
                  exchange.reply + kBye)
            << exchange.name;
        // OPTION MIME lasts for the rest of a connection and puts headers before later texts, so
        // in the joined conversation it would change the replies that follow it.
        if (exchange.request != "OPTION MIME") {
            all += exchange.request + "\r\n";
            allReplies += exchange.reply;
        }
    }
    // Pipelined, in one send: each reply in order, nothing lost.
    DictClient pipelined(dictPort_);
    // The joined requests include all the error cases, so this also shows that none of those
    // errors ends the connection or loses the requests behind it.
    EXPECT_EQ(pipelined.ConversationAfterBanner(all + "QUIT\r\n"), allReplies + kBye);
    ExpectStopOnSigterm();
}

TEST_F(DictServiceTest, GreetsEachConnectionWithItsOwnMessageId) {
    StartDict();
    // The group captures the message id, angle brackets included. The other variable parts, such
    // as host and version, are matched loosely as runs without spaces.
    const std::regex banner(R"(220 [^ ]+ websterd [^ ]+ <mime> (<\d+\.\d+\.\d+@[^ >]+>)\r\n)");
    std::vector<std::string> ids;
    for (int i = 0; i < 2; ++i) {
        TestClient client(dictPort_);
        ASSERT_TRUE(client.Send("QUIT\r\n"));
        std::string bytes;
        ASSERT_TRUE(client.ReadUntilClosed(bytes));
        std::smatch found;
        ASSERT_TRUE(std::regex_search(bytes, found, banner)) << bytes;
        // regex_search would accept a banner anywhere in the bytes. Position 0 and a suffix of
        // just the goodbye together leave no room for anything else.
        EXPECT_EQ(found.position(), 0) << bytes;
        EXPECT_EQ(found.suffix().str(), kBye);
        ids.push_back(found[1]);
    }
    EXPECT_NE(ids[0], ids[1]);
    // The webster port still speaks webster: no banner, its own replies.
    TestClient webster(server_->WaitUntilListening());
    ASSERT_TRUE(webster.Send("INDEX tiny\r\n"));
    EXPECT_EQ(webster.ReadReplies(1), "\x80");
}

TEST_F(DictServiceTest, ALineOverTheLimitIsRefusedAndTheConnectionClosed) {
    StartDict();
    DictClient fits(dictPort_);
    // "CLIENT " takes 7 bytes, so 1017 more make a line of exactly 1024. The line end is not
    // counted towards the limit.
    EXPECT_EQ(fits.ConversationAfterBanner("CLIENT " + std::string(1024 - 7, 'x') + "\r\nQUIT\r\n"),
              "250 ok\r\n" + kBye);
    DictClient tooLong(dictPort_);
    // One x more makes 1025 bytes. Neither a status reply nor a goodbye may follow the error,
    // which shows that the STATUS behind it was dropped.
    EXPECT_EQ(
        tooLong.ConversationAfterBanner("CLIENT " + std::string(1024 - 6, 'x') + "\r\nSTATUS\r\n"),
        "500 line too long\r\n");
}

// The abuse bounds, as the webster side has them.
TEST_F(DictServiceTest, StderrThatNobodyReadsStopsNeitherAnswersNorTheStop) {
    StartDict({}, StderrReading::kNeverRead);
    // Some 1,500 log lines: far more than a pipe holds.
    for (int round = 0; round < 3; ++round) {
        // Declared inside the round, so its 500 clients are gone before the next round starts and
        // the test never holds all 1,500 at once.
        std::vector<std::unique_ptr<TestClient>> clients;
        for (int i = 0; i < 500; ++i) {
            clients.push_back(std::make_unique<TestClient>(dictPort_));
        }
    }
    DictClient client(dictPort_);
    const std::string define = "DEFINE tiny pear\r\n";
    const std::string reply =
        "150 1 definitions retrieved\r\n151 \"pear\" tiny \"A tiny dictionary\"\r\n"
        "pear\r\n   A fruit.\r\n.\r\n250 ok\r\n";
    // 18,000 bytes of requests bring back 96,000 bytes of replies, all of which must arrive whole
    // and in order while the log has nowhere to go.
    EXPECT_EQ(client.ConversationAfterBanner(Repeated(define, 1000) + "QUIT\r\n"),
              Repeated(reply, 1000) + kBye);
    ExpectStopOnSigterm();
}

TEST_F(DictServiceTest, SilentAndSlowConnectionsCannotHoardTheSlots) {
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    // Each of the 4000 connections takes a descriptor in this process. Asking for more than the
    // hard limit would make setrlimit fail, so the value is capped, and the check below then
    // reports a limit that is too low.
    limit.rlim_cur = std::min<rlim_t>(4500, limit.rlim_max);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    ASSERT_GE(limit.rlim_cur, 4500u) << "the hard descriptor limit is too low for this test";
    // Started only now because a child process inherits the descriptor limit in force when it is
    // created.
    StartDict();
    std::vector<std::unique_ptr<TestClient>> hoarders;
    for (int i = 0; i < 4000; ++i) {
        hoarders.push_back(std::make_unique<TestClient>(dictPort_));
        // The first 1000 connections stay silent; the other 3000 send one byte of a command and
        // never finish the line. The result of Send is not checked, as the server is free to have
        // closed the connection.
        if (i >= 1000) {
            hoarders.back()->Send("D");
        }
    }
    ExpectServedInTime();
    ExpectStopOnSigterm();
}

TEST_F(DictServiceTest, PipelinedCostlyMatchesLeaveOthersTheirTurn) {
    // These two entries are what ExpectServedInTime asks for. The 100,000 added below only give
    // the searches something to read.
    std::vector<TinyEntry> entries = {
        {"pear", "pear\n   A fruit.\n"},
        {"00-database-short", "00-database-short\n A tiny dictionary\n"}};
    for (int i = 0; i < 100'000; ++i) {
        entries.push_back({"word" + std::to_string(i), "a word\n"});
    }
    // The files are called large, but StartDict still serves them under the name tiny.
    tinyBase_ = WriteTinyDictionary(directory_.Path(), "large", entries, DataFormat::kPlain);
    // One loop for all, and every search made afresh rather than taken from the reply cache.
    StartDict({"--threads", "1", "--reply-cache", "0"});
    // Tiny requests that each read as many headwords as the budget allows, in every database;
    // their replies are tiny too.
    const std::string costly = "MATCH * re \"(w|wo|wor)*x\"\r\nMATCH * substring zq\r\n";
    std::vector<std::unique_ptr<TestClient>> attackers;
    for (int i = 0; i < 15; ++i) {
        attackers.push_back(std::make_unique<TestClient>(dictPort_));
        // Far more than the server reads at once; nobody reads the replies.
        ::fcntl(attackers.back()->Socket(), F_SETFL, O_NONBLOCK);
        // One copy is 49 bytes, so this is 490,000 bytes holding 20,000 requests for each
        // connection.
        const std::string requests = Repeated(costly, 10'000);
        // Being non-blocking, send takes what the socket buffers have room for and returns, where
        // a blocking one could wait for good. A partial send is enough, so the count is not
        // checked.
        [[maybe_unused]] const ssize_t sent =
            ::send(attackers.back()->Socket(), requests.data(), requests.size(), MSG_NOSIGNAL);
    }
    // The 15 connections are still open with requests waiting, and with a single loop this client
    // can be answered in time only if the loop turns to it between their searches.
    ExpectServedInTime();
    // The stop is asked for with that work still pending, so it must not wait for every queued
    // search.
    ExpectStopOnSigterm();
}

}  // namespace
}  // namespace websterd::test_support
