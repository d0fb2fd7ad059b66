// Every request kind and its reply, byte for byte, over a tiny dictionary and thesaurus written
// by the test, once with plain and once with dictzip data.
#include "server/webster/webster_session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/scratch_folder.h"
#include "tests/support/tiny_dictionary.h"

namespace websterd {
namespace {

using lexidor::test_support::DataFormat;
using lexidor::test_support::ScratchFolder;
using lexidor::test_support::TinyEntry;
using lexidor::test_support::WriteTinyDictionary;

// "apple" and "Apple" are two entries under one folded word, so a definition joins both while the
// word lists show it once. The text of "odd" needs its length of 17 given because a NUL stands
// inside it, and its literal is split so that the c and d after the hex escapes are not read as
// more hex digits.
const std::vector<TinyEntry> kDictionary = {
    {"00-database-info", "A tiny dictionary for tests.\n"},
    {"apple", "apple\n   A fruit of the tree {Pyrus\n   malus}; see {Fruit} and {apple}.\n"},
    {"able", "able\n   Having power.\n"},
    {"ample", "ample\n   Large.\n"},
    {"maple", "maple\n   A tree.\n"},
    {"apply", "apply\n   To put to use.\n"},
    {"Apple", "Apple\n   To grow like a {fruit}.\n"},
    {"apple pie", "apple pie\n   A pie.\n"},
    {"apple tree", "apple tree\n   A tree that bears {apple}s.\n"},
    {"applesauce", "applesauce\n   Sauce of apples.\n"},
    {"banana", "banana\n   A long fruit.\n"},
    {"caf\xC3\xA9", "caf\xC3\xA9\n   A small restaurant \xE2\x80\x94 na\xEFve coffee.\n"},
    {"ice cream", "ice cream\n   Frozen.\n"},
    {"ice water", "ice water\n   Cold.\n"},
    {"odd", std::string("odd\n   A\0 b\x80"
                        "c\x01"
                        "d\r\n",
                        17)},
};

// "cold" is missing from the dictionary, so the reply to "DEFINE cold" shows which index a session
// is using.
const std::vector<TinyEntry> kThesaurus = {
    {"cold", "cold\n   adj: {chilly}, {frigid}\n"},
};

class RequestHandlerTest : public ::testing::TestWithParam<DataFormat> {
  protected:
    // The session starts on the first database listed, the dictionary, until an INDEX request
    // succeeds.
    void SetUp() override {
        const auto dictionary =
            WriteTinyDictionary(scratch_.Path(), "tiny", kDictionary, GetParam());
        const auto thesaurus = WriteTinyDictionary(scratch_.Path(), "thes", kThesaurus, GetParam());
        std::string error;
        databases_ = Databases::Load(
            {{"dictionary", dictionary.string()}, {"thesaurus", thesaurus.string()}}, error);
        ASSERT_NE(databases_, nullptr) << error;
        session_ = std::make_unique<WebsterSession>(*databases_);
    }

    // Every request sent through here has to leave the connection open. A request that is meant to
    // close it must call HandleLine directly, as RequestTooLong does.
    std::string Ask(std::string_view line) {
        std::string reply;
        EXPECT_EQ(session_->HandleLine(line, reply), WebsterSession::After::kKeepOpen) << line;
        return reply;
    }

    // The session refers to the databases and these were loaded from the folder, so the members
    // are declared in that order and destroyed in the reverse.
    ScratchFolder scratch_;
    std::unique_ptr<Databases> databases_;
    std::unique_ptr<WebsterSession> session_;
};

struct Exchange {
    const char* request;
    std::string reply;
};

// Two neighbouring letters swapped count as one edit: "aplpe" is one edit from apple but two from
// able, which is why apple comes first. For "aple" the first four words are one edit away and
// stand in alphabetical order, then apply at two. Completion gives the longest shared start, so
// "ap" becomes "appl"; for "ic" the blank after "ice" is left off. The 0x80 byte in "odd" becomes
// EUR, since a raw one would end the reply early.
TEST_P(RequestHandlerTest, RepliesToEachRequest) {
    const Exchange exchanges[] = {
        // A found word: cross references first, in order, each once, never the word itself,
        // then the text of every entry without the braces.
        {"DEFINE apple",
         "DEFINITION 2\r\n1 Pyrus malus\r\n2 Fruit\r\n"
         "apple\r\n   A fruit of the tree Pyrus\r\n   malus; see Fruit and apple.\r\n\r\n"
         "Apple\r\n   To grow like a fruit.\r\n\x80"},
        {"define APPLE",
         "DEFINITION 2\r\n1 Pyrus malus\r\n2 Fruit\r\n"
         "apple\r\n   A fruit of the tree Pyrus\r\n   malus; see Fruit and apple.\r\n\r\n"
         "Apple\r\n   To grow like a fruit.\r\n\x80"},
        {"DEFINE banana", "DEFINITION 0\r\nbanana\r\n   A long fruit.\r\n\x80"},
        {"DEFINE ice cream", "DEFINITION 0\r\nice cream\r\n   Frozen.\r\n\x80"},
        // 7-bit text: UTF-8 and Windows-1252 spelled in ASCII; NUL, 0x80, controls dropped.
        {"DEFINE cafe", "DEFINITION 0\r\ncafe\r\n   A small restaurant -- naive coffee.\r\n\x80"},
        {"DEFINE caf\xC3\xA9",
         "DEFINITION 0\r\ncafe\r\n   A small restaurant -- naive coffee.\r\n\x80"},
        {"DEFINE odd", "DEFINITION 0\r\nodd\r\n   A bEURcd\r\n\x80"},
        // The database's own description can be defined by name.
        {"DEFINE 00-database-info", "DEFINITION 0\r\nA tiny dictionary for tests.\r\n\x80"},
        // Not found: within two edits, nearest first, then in order.
        {"DEFINE aple", "SPELLING\r\n1 able\r\n2 ample\r\n3 apple\r\n4 maple\r\n5 apply\r\n\x80"},
        {"DEFINE aplpe", "SPELLING\r\n1 apple\r\n2 able\r\n3 ample\r\n4 apply\r\n5 maple\r\n\x80"},
        {"DEFINE xyzzy", "SPELLING 0\r\n\x80"},
        // Patterns.
        {"DEFINE app*",
         "WILD\r\n1 apple\r\n2 apple pie\r\n3 apple tree\r\n4 applesauce\r\n5 apply\r\n\x80"},
        {"DEFINE APP?E", "WILD\r\n1 apple\r\n\x80"},
        {"DEFINE *e*r*", "WILD\r\n1 apple tree\r\n2 ice cream\r\n3 ice water\r\n\x80"},
        {"DEFINE b?n*a", "WILD\r\n1 banana\r\n\x80"},
        {"DEFINE q*", "WILD 0\r\n\x80"},
        {"DEFINE 00*", "WILD 0\r\n\x80"},
        // Completion.
        {"COMPLETE ban", "COMPLETION banana\r\n\x80"},
        {"COMPLETE ap", "COMPLETION appl\r\n\x80"},
        {"COMPLETE appl", "AMBIGUOUS 5\r\n\x80"},
        {"COMPLETE APPLE", "AMBIGUOUS 4\r\n\x80"},
        {"COMPLETE ic", "COMPLETION ice\r\n\x80"},
        {"COMPLETE ice", "AMBIGUOUS 2\r\n\x80"},
        {"COMPLETE ice c", "COMPLETION ice cream\r\n\x80"},
        {"COMPLETE zz", "MATCHS 0\r\n\x80"},
        {"COMPLETE 00", "MATCHS 0\r\n\x80"},
        // Endings.
        {"ENDINGS apple",
         "MATCHS\r\n1 apple\r\n2 apple pie\r\n3 apple tree\r\n4 applesauce\r\n\x80"},
        {"endings ICE ", "MATCHS\r\n1 ice cream\r\n2 ice water\r\n\x80"},
        {"ENDINGS zz", "MATCHS 0\r\n\x80"},
        // Anything else.
        {"HELLO", "ERROR RECOVERABLE unknown request\r\n\x80"},
        {"", "ERROR RECOVERABLE unknown request\r\n\x80"},
        {"DEFINEapple", "ERROR RECOVERABLE unknown request\r\n\x80"},
        {"DEFINE", "ERROR RECOVERABLE no word given\r\n\x80"},
        {"DEFINE ", "ERROR RECOVERABLE no word given\r\n\x80"},
        // Blanks around a word are not part of it; a word that folds to nothing is none.
        {"DEFINE cafe ", "DEFINITION 0\r\ncafe\r\n   A small restaurant -- naive coffee.\r\n\x80"},
        {"DEFINE  \tbanana\t ", "DEFINITION 0\r\nbanana\r\n   A long fruit.\r\n\x80"},
        {"COMPLETE ban ", "COMPLETION banana\r\n\x80"},
        {"DEFINE   ", "ERROR RECOVERABLE no word given\r\n\x80"},
        {"DEFINE '", "ERROR RECOVERABLE no word given\r\n\x80"},
        {"COMPLETE '", "ERROR RECOVERABLE no word given\r\n\x80"},
        {"ENDINGS ''", "ERROR RECOVERABLE no word given\r\n\x80"},
        {"INDEX  ", "ERROR RECOVERABLE no index name given\r\n\x80"},
        {"COMPLETE", "ERROR RECOVERABLE no word given\r\n\x80"},
        {"INDEX", "ERROR RECOVERABLE no index name given\r\n\x80"},
        {"INDEX nothing", "ERROR RECOVERABLE unknown index nothing\r\n\x80"},
    };
    // One session takes all the requests in turn. No INDEX request in the table succeeds, so the
    // dictionary stays selected throughout.
    for (const Exchange& exchange : exchanges) {
        EXPECT_EQ(Ask(exchange.request), exchange.reply) << exchange.request;
    }
}

TEST_P(RequestHandlerTest, IndexSelectsTheDatabaseForLaterRequests) {
    // "odd" is the one dictionary word within two edits of "cold": drop the c, then change the l
    // to d.
    EXPECT_EQ(Ask("DEFINE cold"), "SPELLING\r\n1 odd\r\n\x80");
    EXPECT_EQ(Ask("INDEX Thesaurus"), "\x80");
    EXPECT_EQ(Ask("DEFINE cold"),
              "DEFINITION 2\r\n1 chilly\r\n2 frigid\r\ncold\r\n   adj: chilly, frigid\r\n\x80");
    EXPECT_EQ(Ask("INDEX unknown"), "ERROR RECOVERABLE unknown index unknown\r\n\x80");
    EXPECT_EQ(Ask("ENDINGS co"), "MATCHS\r\n1 cold\r\n\x80") << "an unknown index changes nothing";
    EXPECT_EQ(Ask("INDEX dictionary"), "\x80");
    EXPECT_EQ(Ask("COMPLETE ban"), "COMPLETION banana\r\n\x80");
}

// Databases loaded anew: the session keeps the index it chose by name, has none while the new
// set lacks it, and an INDEX that failed chose nothing.
TEST_P(RequestHandlerTest, RebindKeepsTheChosenIndexByName) {
    const std::string thesaurusDefinition =
        "DEFINITION 2\r\n1 chilly\r\n2 frigid\r\ncold\r\n   adj: chilly, frigid\r\n\x80";
    // The failed INDEX right after the good one checks that only a successful choice is
    // remembered.
    ASSERT_EQ(Ask("INDEX thesaurus"), "\x80");
    ASSERT_EQ(Ask("INDEX unknown"), "ERROR RECOVERABLE unknown index unknown\r\n\x80");
    std::string error;
    // The new set is written under another base name, so the files that databases_ was loaded from
    // are left alone.
    const std::unique_ptr<Databases> dictionaryOnly = Databases::Load(
        {{"dictionary",
          WriteTinyDictionary(scratch_.Path(), "only", kDictionary, GetParam()).string()}},
        error);
    ASSERT_NE(dictionaryOnly, nullptr) << error;

    // With the thesaurus gone the session must report that no index is selected and not fall back
    // to the dictionary. The chosen name is remembered meanwhile, so binding to the first set
    // again brings the thesaurus back without another INDEX.
    session_->Rebind(*dictionaryOnly);
    EXPECT_EQ(Ask("DEFINE cold"), "ERROR RECOVERABLE no index selected\r\n\x80");
    session_->Rebind(*databases_);
    EXPECT_EQ(Ask("DEFINE cold"), thesaurusDefinition);
    EXPECT_EQ(Ask("INDEX dictionary"), "\x80");
    session_->Rebind(*dictionaryOnly);
    EXPECT_EQ(Ask("COMPLETE ban"), "COMPLETION banana\r\n\x80");
}

// The error is one line of exactly 500 bytes, then CR LF and 0x80, which makes 503. An over-long
// name is cut off here, not wrapped onto a second line as definition text is.
TEST_P(RequestHandlerTest, EchoedIndexNameIsMadeSevenBitAndKeptToOneLine) {
    const std::string reply = Ask("INDEX caf\xC3\xA9\x80\x01" + std::string(900, 'x'));
    const std::string start = "ERROR RECOVERABLE unknown index cafe";
    ASSERT_EQ(reply.size(), 500u + 3u);
    EXPECT_EQ(reply.substr(0, start.size()), start);
    EXPECT_EQ(reply.substr(500), "\r\n\x80");
}

TEST_P(RequestHandlerTest, RequestTooLong) {
    std::string expected = "ERROR FATAL request too long\r\n\x80";
    std::string reply;
    // The fatal reply can also be made without a session's help. It has to match, byte for byte,
    // what HandleLine gives for a line over the limit.
    WebsterSession::AppendRequestTooLong(reply);
    EXPECT_EQ(reply, expected);

    reply.clear();
    // "DEFINE " is 7 bytes, so 1017 letters make 1024, the longest request allowed. One letter
    // more gives 1025, and HandleLine then asks for the connection to be closed.
    EXPECT_EQ(session_->HandleLine("DEFINE " + std::string(1017, 'a'), reply),
              WebsterSession::After::kKeepOpen)
        << "1024 bytes is still a request";
    EXPECT_EQ(reply, "SPELLING 0\r\n\x80");
    reply.clear();
    EXPECT_EQ(session_->HandleLine("DEFINE " + std::string(1018, 'a'), reply),
              WebsterSession::After::kClose);
    EXPECT_EQ(reply, expected);
}

TEST_P(RequestHandlerTest, ManySessionsAskAtOnceFromTheStart) {
    // Fresh databases, so that the first suggestions may come while the trie is being built.
    const auto base = WriteTinyDictionary(scratch_.Path(), "fresh", kDictionary, GetParam());
    std::string error;
    const auto databases = Databases::Load({{"dictionary", base.string()}}, error);
    ASSERT_NE(databases, nullptr) << error;
    const std::vector<std::string> requests = {"DEFINE aple", "DEFINE apple", "DEFINE aplpe",
                                               "COMPLETE ic", "DEFINE a*"};
    // The expected replies come from the fixture's own databases, so the fresh set is first used
    // by the threads themselves.
    std::vector<std::string> expected;
    for (const std::string& request : requests) {
        expected.push_back(Ask(request));
    }
    // The eight vectors exist before any thread starts and their number never changes, so each
    // thread can hold a reference to its own and write to it without a lock.
    std::vector<std::vector<std::string>> replies(8);
    std::vector<std::thread> threads;
    for (auto& theirs : replies) {
        threads.emplace_back([&databases, &requests, &theirs] {
            WebsterSession session(*databases);
            for (int round = 0; round < 20; ++round) {
                for (const std::string& request : requests) {
                    std::string reply;
                    session.HandleLine(request, reply);
                    // Round 0 records the five replies in order of request, and the later 19
                    // rounds compare with them by index. A reply that changed is appended as a
                    // sixth element, so the comparison after the join fails and names the request.
                    // No check is made inside the threads.
                    if (round == 0) {
                        theirs.push_back(reply);
                    } else if (reply != theirs[&request - requests.data()]) {
                        theirs.push_back("changed: " + request);
                    }
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const auto& theirs : replies) {
        EXPECT_EQ(theirs, expected);
    }
}

TEST_P(RequestHandlerTest, RepliesKeptAreTheRepliesMadeAfresh) {
    // The same databases with no replies kept: every reply there is made afresh.
    const auto dictionary = WriteTinyDictionary(scratch_.Path(), "tiny", kDictionary, GetParam());
    const auto thesaurus = WriteTinyDictionary(scratch_.Path(), "thes", kThesaurus, GetParam());
    std::string error;
    const auto uncached = Databases::Load(
        {{"dictionary", dictionary.string()}, {"thesaurus", thesaurus.string()}}, error, 0);
    ASSERT_NE(uncached, nullptr) << error;
    WebsterSession fresh(*uncached);
    // Found, found in another case, misspelled, a pattern; and the same word in the other
    // index, whose reply must not be the first index's.
    const std::vector<std::string> requests = {
        "DEFINE apple",    "DEFINE APPLE", "DEFINE aple",  "DEFINE ap*",       "DEFINE cold",
        "INDEX thesaurus", "DEFINE cold",  "DEFINE apple", "INDEX dictionary", "DEFINE cold"};
    // The second round repeats every request, so the fixture's session can answer from kept
    // replies while the other still makes each one. The list ends by selecting the dictionary
    // again, so both rounds start from the same index. "DEFINE cold" is asked under both indexes,
    // where a reply kept by word alone would be wrong.
    for (int round = 0; round < 2; ++round) {
        for (const std::string& request : requests) {
            std::string expected;
            fresh.HandleLine(request, expected);
            EXPECT_EQ(Ask(request), expected) << request << " in round " << round;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(DataFormats, RequestHandlerTest,
                         ::testing::Values(DataFormat::kPlain, DataFormat::kDictzip),
                         [](const auto& info) {
                             return info.param == DataFormat::kPlain ? "Plain" : "Dictzip";
                         });

TEST(ReplyCacheTest, AReplyThatCouldNotBeMadeIsNotKept) {
    ScratchFolder scratch;
    const auto base = WriteTinyDictionary(scratch.Path(), "tiny", kDictionary, DataFormat::kPlain);
    std::string error;
    const auto databases = Databases::Load({{"dictionary", base.string()}}, error);
    ASSERT_NE(databases, nullptr) << error;
    WebsterSession session(*databases);
    // The text file cut short after loading: the entry cannot be read for now.
    const std::filesystem::path text = base.string() + ".dict";
    const uintmax_t length = std::filesystem::file_size(text);
    // Only the text file is emptied. The word is still found in the index already loaded, so the
    // request fails at reading the entry and not at looking it up.
    std::filesystem::resize_file(text, 0);
    std::string reply;
    session.HandleLine("DEFINE banana", reply);
    EXPECT_EQ(reply, "ERROR RECOVERABLE the definition cannot be read\r\n\x80");
    // Growing the file back fills it with zero bytes, so the dictionary is written again to
    // restore the text. The next request then has to read the entry; had the error been kept, it
    // would be sent once more.
    std::filesystem::resize_file(text, length);
    WriteTinyDictionary(scratch.Path(), "tiny", kDictionary, DataFormat::kPlain);
    reply.clear();
    session.HandleLine("DEFINE banana", reply);
    EXPECT_EQ(reply, "DEFINITION 0\r\nbanana\r\n   A long fruit.\r\n\x80");
}

TEST(ReplyCacheTest, WordsThatFoldAlikeShareOneKeptReply) {
    ScratchFolder scratch;
    const auto base = WriteTinyDictionary(scratch.Path(), "tiny", kDictionary, DataFormat::kPlain);
    std::string error;
    const auto databases = Databases::Load({{"dictionary", base.string()}}, error);
    ASSERT_NE(databases, nullptr) << error;
    WebsterSession session(*databases);
    const std::string kept = "DEFINITION 0\r\nbanana\r\n   A long fruit.\r\n\x80";
    // A reply is kept when its word is asked again.
    for (int ask = 0; ask < 2; ++ask) {
        std::string reply;
        session.HandleLine("DEFINE banana", reply);
        ASSERT_EQ(reply, kept);
    }
    // The text changed under the server, in place: a reply made afresh would show it.
    std::vector<TinyEntry> changed = kDictionary;
    // The replacement has the same four letters' length as "long" and "tree", so the offsets in
    // the loaded index still point at the right text.
    for (TinyEntry& entry : changed) {
        std::string& text = entry.text;
        for (const std::string_view word : {"long", "tree"}) {
            if (const size_t at = text.find(word); at != std::string::npos) {
                text.replace(at, 4, "tall");
            }
        }
    }
    WriteTinyDictionary(scratch.Path(), "tiny", changed, DataFormat::kPlain);
    std::string reply;
    // Maple was not asked before, so its reply is read from the changed file and says "tall". This
    // proves the change is visible to the server, without which the kept banana replies below
    // would prove nothing.
    session.HandleLine("DEFINE maple", reply);
    ASSERT_EQ(reply, "DEFINITION 0\r\nmaple\r\n   A tall.\r\n\x80") << "made afresh";
    // Case and the apostrophe are folded away, so all three requests reach the reply kept for
    // "banana", which still says "long".
    for (const char* request : {"DEFINE Banana", "DEFINE BANANA", "define ban'ana"}) {
        reply.clear();
        session.HandleLine(request, reply);
        EXPECT_EQ(reply, kept) << request;
    }
}

TEST(ReplyCacheTest, AnUnreadableDefinitionIsToldOnceWithItsIndexAndWord) {
    ScratchFolder scratch;
    const auto base = WriteTinyDictionary(scratch.Path(), "tiny", kDictionary, DataFormat::kPlain);
    std::string error;
    const auto databases = Databases::Load({{"Dictionary", base.string()}}, error);
    ASSERT_NE(databases, nullptr) << error;
    std::vector<std::string> told;
    // The reporter is set before the text is emptied, so that it hears of the first failure.
    databases->ReportProblemsTo([&told](const std::string& line) { told.push_back(line); });
    WebsterSession session(*databases);
    std::filesystem::resize_file(base.string() + ".dict", 0);
    // All four requests get the error reply, but only two reports are made, one for each folded
    // word. The second "DEFINE banana" comes after apple, so it isn't enough to remember only the
    // last word reported. The reports give the index name in lower case although it was loaded as
    // "Dictionary".
    for (const char* request :
         {"DEFINE banana", "DEFINE Banana", "DEFINE apple", "DEFINE banana"}) {
        std::string reply;
        session.HandleLine(request, reply);
        EXPECT_EQ(reply, "ERROR RECOVERABLE the definition cannot be read\r\n\x80") << request;
    }
    EXPECT_EQ(told, (std::vector<std::string>{
                        "index dictionary: the definition of banana cannot be read",
                        "index dictionary: the definition of apple cannot be read"}));
}

TEST(ReplyCacheTest, ADamagedDictzipTextIsAnsweredWithTheErrorBeforeAndAfterItIsInMemory) {
    ScratchFolder scratch;
    const auto base =
        WriteTinyDictionary(scratch.Path(), "tiny", kDictionary, DataFormat::kDictzip, 32);
    const std::string path = base.string() + ".dict.dz";
    std::string bytes = lexidor::test_support::ReadFile(path);
    // Every chunk's data but the last few bytes (the gzip trailer) a block of the reserved type.
    const size_t dataStart = bytes.find(std::string_view("tiny.dict\0", 10)) + 10;
    // The header stays whole, so loading succeeds and the damage shows only when an entry is
    // unpacked. In a deflate block that starts with 0xFF the two type bits are both set, which is
    // the reserved type and an error. The last 8 bytes, the checksum and length, are kept.
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(dataStart), bytes.end() - 8, '\xFF');
    lexidor::test_support::WriteFile(path, bytes);
    std::string error;
    const auto databases = Databases::Load({{"dictionary", base.string()}}, error);
    ASSERT_NE(databases, nullptr) << error;
    WebsterSession session(*databases);
    // The first pass asks without waiting for the background work and the second after it has
    // finished. Both must give the same error, so damaged data may neither stop that work from
    // ending nor turn into a wrong definition.
    for (const bool built : {false, true}) {
        if (built) {
            databases->WaitUntilBuilt();
        }
        for (const char* request : {"DEFINE banana", "DEFINE apple"}) {
            std::string reply;
            session.HandleLine(request, reply);
            EXPECT_EQ(reply, "ERROR RECOVERABLE the definition cannot be read\r\n\x80")
                << request << (built ? ", in memory" : "");
        }
    }
}

// Entries as GCIDE writes them, served from a database that GCIDE's own description entries
// mark for rendering, and from one without them, which is sent as it stands.
const std::vector<TinyEntry> kGcideEntries = {
    {"00-gcide-short", "The Collaborative International Dictionary of English\n"},
    {"Apple",
     "Apple \\Ap\"ple\\ ([a^]p\"p'l), n. [OE. appel, eppel, AS. [ae]ppel,\n"
     "   [ae]pl.]\n"},
    {"Caf'e",
     "Caf'e \\Ca`f['e]\"\\ (k[a^]*f[=a]\" or F. k[.a]`f[asl]\"), n. [F. See\n"
     "   {Coffee}.]\n   A coffeehouse.\n"},
    {"naive",
     "naive \\na*ive\"\\, naive \\na*[\"i]ve\"\\(n[aum]*[=e]v\"), a. [F.\n"
     "   na[\"i]f, fem. na[\"i]ve.]\n"},
    {"Naif", "Naif \\Na\"if`\\, a. [F. na[\"i]f. See {Na[\"i]ve}.]\n"},
};

TEST(GcideTextTest, TextAndWordsAreRenderedAndWordsAreFoundAsTyped) {
    ScratchFolder scratch;
    const auto marked =
        WriteTinyDictionary(scratch.Path(), "gcide", kGcideEntries, DataFormat::kDictzip);
    // The first entry, "00-gcide-short", is left out. It is the only difference between the two
    // databases, so it alone decides whether the text is rendered.
    std::vector<TinyEntry> unmarked(kGcideEntries.begin() + 1, kGcideEntries.end());
    const auto plain = WriteTinyDictionary(scratch.Path(), "plain", unmarked, DataFormat::kPlain);
    std::string error;
    const auto databases =
        Databases::Load({{"dictionary", marked.string()}, {"plain", plain.string()}}, error);
    ASSERT_NE(databases, nullptr) << error;
    WebsterSession session(*databases);

    // Rendering replaces each bracketed letter by its plain form and leaves the other marks alone:
    // "k[a^]*f[=a]\"" becomes "ka*fa\"". The same string is expected for every way of typing the
    // word, so all of them have to fold to one entry.
    const std::string cafe =
        "DEFINITION 1\r\n1 Coffee\r\n"
        "Cafe \\Ca`fe\"\\ (ka*fa\" or F. ka`fa\"), n. [F. See\r\n   Coffee.]\r\n"
        "   A coffeehouse.\r\n\x80";
    const std::string naive =
        "DEFINITION 0\r\n"
        "naive \\na*ive\"\\, naive \\na*ive\"\\(na*ev\"), a. [F.\r\n"
        "   naif, fem. naive.]\r\n\x80";
    const Exchange exchanges[] = {
        {"DEFINE apple",
         "DEFINITION 0\r\nApple \\Ap\"ple\\ (ap\"p'l), n. [OE. appel, eppel, AS. aeppel,\r\n"
         "   aepl.]\r\n\x80"},
        // However the accent is typed, or left out.
        {"DEFINE cafe", cafe},
        {"DEFINE CAFE", cafe},
        {"DEFINE caf\xC3\xA9", cafe},  // UTF-8
        {"DEFINE caf\xE9", cafe},      // Latin-1
        {"DEFINE Caf'e", cafe},
        {"DEFINE Caf['e]", cafe},
        {"DEFINE naive", naive},
        {"DEFINE na\xC3\xAFve", naive},
        {"DEFINE na\xEFve", naive},
        {"DEFINE Na[\"i]f",
         "DEFINITION 1\r\n1 Naive\r\nNaif \\Na\"if`\\, a. [F. naif. See Naive.]\r\n\x80"},
        // The words sent back are rendered, and each finds its entry again.
        {"DEFINE cafw", "SPELLING\r\n1 Cafe\r\n\x80"},
        {"DEFINE caf?", "WILD\r\n1 Cafe\r\n\x80"},
        {"COMPLETE CA", "COMPLETION Cafe\r\n\x80"},
        {"ENDINGS na", "MATCHS\r\n1 Naif\r\n2 naive\r\n\x80"},
        {"DEFINE Cafe", cafe},
        // The same entries from a database without GCIDE's description: as they stand, and
        // still found as typed.
        {"INDEX plain", "\x80"},
        {"DEFINE caf\xC3\xA9",
         "DEFINITION 1\r\n1 Coffee\r\n"
         "Caf'e \\Ca`f['e]\"\\ (k[a^]*f[=a]\" or F. k[.a]`f[asl]\"), n. [F. See\r\n"
         "   Coffee.]\r\n   A coffeehouse.\r\n\x80"},
        {"COMPLETE CA", "COMPLETION Caf'e\r\n\x80"},
    };
    // The order of the table matters: everything after "INDEX plain" runs against the database
    // that is not rendered, where the braces are still removed and the cross reference still
    // listed but the bracketed letters stay.
    for (const Exchange& exchange : exchanges) {
        std::string reply;
        session.HandleLine(exchange.request, reply);
        EXPECT_EQ(reply, exchange.reply) << exchange.request;
    }
}

// Text that breaks every rule of the wire at once: long lines with and without blanks, many
// cross references, bytes outside ASCII. Every reply must still be clean.
class ReplyRulesTest : public ::testing::Test {
  protected:
    // Each entry goes past a limit: 60 references against the 50 allowed, a line of 70 ten-byte
    // words, 700 bytes against 500, and a run of 1200 letters with no blank to cut at. "high"
    // mixes bytes that aren't valid UTF-8 with characters from outside ASCII.
    void SetUp() override {
        std::string references;
        for (int i = 0; i < 60; ++i) {
            references += "{w" + std::to_string(i) + "} ";
        }
        std::string words;
        for (int i = 0; i < 70; ++i) {
            words += "abcdefghi ";
        }
        const std::vector<TinyEntry> entries = {
            {"many", "many\n" + references + "\n"},
            {"wide", "wide\n" + words + "\n" + std::string(1200, 'z') + "\n"},
            {"high", "high\n\xFF\xFE\x80\x81\x9D\xC3\x28 \xF0\x9F\x98\x80 \xE2\x82\xAC\n"},
        };
        const auto base =
            WriteTinyDictionary(scratch_.Path(), "rules", entries, DataFormat::kDictzip, 100);
        std::string error;
        databases_ = Databases::Load({{"dictionary", base.string()}}, error);
        ASSERT_NE(databases_, nullptr) << error;
    }

    ScratchFolder scratch_;
    std::unique_ptr<Databases> databases_;
};

// Splits a reply into its lines, checking the framing on the way.
std::vector<std::string> LinesOf(const std::string& reply) {
    std::vector<std::string> lines;
    EXPECT_FALSE(reply.empty());
    EXPECT_EQ(reply.back(), '\x80');
    // The end byte is taken off first, so what is left must be made up wholly of lines ending in
    // CR LF.
    const std::string body = reply.substr(0, reply.size() - 1);
    size_t at = 0;
    while (at < body.size()) {
        const size_t end = body.find("\r\n", at);
        EXPECT_NE(end, std::string::npos) << "a line without CR LF";
        // The expectation above does not stop the function, so the loop has to be left here;
        // otherwise the position would wrap round to the start of the text and the search would go
        // on from there.
        if (end == std::string::npos) {
            break;
        }
        lines.push_back(body.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// The requests cover definitions, a pattern, endings and, with "wid", suggestions, so the rules
// are checked for each kind of reply that lists words or text.
TEST_F(ReplyRulesTest, EveryLineIsSevenBitAndAtMost500Bytes) {
    WebsterSession session(*databases_);
    for (const char* request :
         {"DEFINE many", "DEFINE wide", "DEFINE high", "DEFINE *", "ENDINGS w", "DEFINE wid"}) {
        std::string reply;
        session.HandleLine(request, reply);
        for (const std::string& line : LinesOf(reply)) {
            EXPECT_LE(line.size(), 500u) << request;
            for (const char c : line) {
                // A plain char may be signed, which would make bytes from 0x80 up negative, so the
                // byte is converted before it is compared and printed.
                const auto byte = static_cast<unsigned char>(c);
                EXPECT_TRUE(byte == '\t' || (byte >= 0x20 && byte < 0x7F))
                    << request << ": byte " << int(byte);
            }
        }
    }
}

TEST_F(ReplyRulesTest, CrossReferencesStopAtFifty) {
    WebsterSession session(*databases_);
    std::string reply;
    session.HandleLine("DEFINE many", reply);
    const std::vector<std::string> lines = LinesOf(reply);
    // The header, fifty references and the first line of text make 52 lines, which have to exist
    // before they are indexed below.
    ASSERT_GE(lines.size(), 52u);
    EXPECT_EQ(lines[0], "DEFINITION 50");
    EXPECT_EQ(lines[1], "1 w0");
    EXPECT_EQ(lines[50], "50 w49");
    EXPECT_EQ(lines[51], "many") << "the text follows the fiftieth";
}

TEST_F(ReplyRulesTest, LongLinesAreWrappedAtABlank) {
    WebsterSession session(*databases_);
    std::string reply;
    session.HandleLine("DEFINE wide", reply);
    const std::vector<std::string> lines = LinesOf(reply);
    // Two lines are the "DEFINITION 0" header and the headword, two come from the 700 bytes of
    // words and three from the 1200 letters, cut as 500, 500 and 200.
    ASSERT_EQ(lines.size(), 2u + 2u + 3u);
    std::string words;
    // Fifty words with their blanks fill 500 bytes, and the last blank, at byte 499, is where the
    // line is cut. It is dropped, so the expected line has 49 words with a blank and one without,
    // 499 bytes, and the other 20 words make the 200 that follow.
    for (int i = 0; i < 49; ++i) {
        words += "abcdefghi ";
    }
    words += "abcdefghi";
    EXPECT_EQ(lines[2], words) << "490 + 9 bytes, cut at the blank";
    EXPECT_EQ(lines[3].size(), 200u) << "the rest, its last blank kept";
    EXPECT_EQ(lines[4], std::string(500, 'z')) << "no blank: cut at the limit";
    EXPECT_EQ(lines[5], std::string(500, 'z'));
    EXPECT_EQ(lines[6], std::string(200, 'z'));
}

}  // namespace
}  // namespace websterd
