// A webster index over several databases, byte for byte: a word defined by the first database
// that has it, and the word lists over all of them, each word once.
#include "server/webster/index_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/webster/webster_session.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/tiny_dictionary.h"

namespace websterd {
namespace {

using lexidor::test_support::DataFormat;
using lexidor::test_support::ScratchFolder;
using lexidor::test_support::WriteTinyDictionary;

class IndexSearchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto gcide =
            WriteTinyDictionary(scratch_.Path(), "gcide",
                                {{"00-gcide-short", "x"},
                                 {"hack", "Hack \\Hack\\, v. t.\n   To cut irregularly.\n"},
                                 {"Caf'e", "Caf'e \\Ca`f['e]\"\\, n.\n   A coffee house.\n"},
                                 {"grip", "Grip, n.\n   A hold.\n"}},
                                DataFormat::kDictzip);
        const auto foldoc = WriteTinyDictionary(scratch_.Path(), "foldoc",
                                                {{"grep", "grep\n   A Unix search program.\n"},
                                                 {"hack", "hack\n   Quick work.\n"},
                                                 {"hacker", "hacker\n   One who hacks.\n"}},
                                                DataFormat::kPlain);
        const auto jargon = WriteTinyDictionary(
            scratch_.Path(), "jargon",
            {{"hacker", "hacker n.\n   [originally, someone who makes furniture with an axe]\n"},
             {"hackish", "hackish adj.\n   Said of something that is a hack.\n"},
             {"cafe", "cafe\n   Where hackers drink.\n"}},
            DataFormat::kPlain);
        const DatabasePlan plan = {
            {{"gcide", gcide.string()}, {"foldoc", foldoc.string()}, {"jargon", jargon.string()}},
            {{"dictionary", {"gcide", "foldoc", "jargon"}}, {"jargon", {"jargon", "gcide"}}}};
        std::string error;
        std::vector<std::string> notes;
        databases_ = Databases::Load(plan, error, notes);
        ASSERT_NE(databases_, nullptr) << error;
    }

    ScratchFolder scratch_;
    std::unique_ptr<Databases> databases_;
};

TEST_F(IndexSearchTest, RepliesOverTheIndexsDatabases) {
    const struct {
        const char* request;
        const char* reply;
    } exchanges[] = {
        // The first database that has the word defines it.
        {"DEFINE grep", "DEFINITION 0\r\ngrep\r\n   A Unix search program.\r\n\x80"},
        {"DEFINE hacker", "DEFINITION 0\r\nhacker\r\n   One who hacks.\r\n\x80"},
        {"DEFINE hackish",
         "DEFINITION 0\r\nhackish adj.\r\n   Said of something that is a hack.\r\n\x80"},
        {"DEFINE HACK", "DEFINITION 0\r\nHack \\Hack\\, v. t.\r\n   To cut irregularly.\r\n\x80"},
        {"DEFINE cafe", "DEFINITION 0\r\nCafe \\Ca`fe\"\\, n.\r\n   A coffee house.\r\n\x80"},
        // The lists take every database's words, each once, spelled as the first spells it.
        {"ENDINGS hack", "MATCHS\r\n1 hack\r\n2 hacker\r\n3 hackish\r\n\x80"},
        {"ENDINGS ca", "MATCHS\r\n1 Cafe\r\n\x80"},
        {"DEFINE *ck*", "WILD\r\n1 hack\r\n2 hacker\r\n3 hackish\r\n\x80"},
        {"DEFINE grap", "SPELLING\r\n1 grip\r\n2 grep\r\n\x80"},  // nearest first, then in order
        {"DEFINE hackr", "SPELLING\r\n1 hack\r\n2 hacker\r\n\x80"},
        {"DEFINE grepp", "SPELLING\r\n1 grep\r\n2 grip\r\n\x80"},  // the nearer one first
        {"DEFINE hakcer", "SPELLING\r\n1 hacker\r\n\x80"},         // in two databases, sent once
        {"COMPLETE hacki", "COMPLETION hackish\r\n\x80"},
        {"COMPLETE gre", "COMPLETION grep\r\n\x80"},
        {"COMPLETE caf", "COMPLETION Cafe\r\n\x80"},  // one word, in two databases
        {"COMPLETE hack", "AMBIGUOUS 5\r\n\x80"},     // counted in each database
        {"COMPLETE gr", "AMBIGUOUS 2\r\n\x80"},
        {"COMPLETE zz", "MATCHS 0\r\n\x80"},
        // Another index over the same databases in another order; its replies are its own.
        {"INDEX jargon", "\x80"},
        {"DEFINE hacker",
         "DEFINITION 0\r\nhacker n.\r\n   [originally, someone who makes "
         "furniture with an axe]\r\n\x80"},
        {"DEFINE cafe", "DEFINITION 0\r\ncafe\r\n   Where hackers drink.\r\n\x80"},
        {"DEFINE grep", "SPELLING\r\n1 grip\r\n\x80"},
        {"ENDINGS ca", "MATCHS\r\n1 cafe\r\n\x80"},
    };
    WebsterSession session(*databases_);
    for (const auto& exchange : exchanges) {
        std::string reply;
        session.HandleLine(exchange.request, reply);
        EXPECT_EQ(reply, exchange.reply) << exchange.request;
    }
    // Asked again: the kept replies are those of the index they were made for.
    WebsterSession again(*databases_);
    for (const auto& exchange : exchanges) {
        std::string reply;
        again.HandleLine(exchange.request, reply);
        EXPECT_EQ(reply, exchange.reply) << exchange.request << ", kept";
    }
}

}  // namespace
}  // namespace websterd
