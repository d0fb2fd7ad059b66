// The whole road of one lookup without a window: Define of a typed word puts its requests on
// the wire, the stand-in server answers with a scripted reply, and the reply comes back
// through the socket notification, the reader and the interpreter as transcript, status, word
// list and history. The reply is delivered whole and one byte per send.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/net/net_fixture.h"
#include "tests/support/stand_in_server.h"

namespace lexidor::test_support {
namespace {

class LookupRoad : public ::testing::TestWithParam<Delivery> {};

TEST_P(LookupRoad, DefineOfAWord) {
    Client client;
    StandInServer server;
    const std::string port = std::to_string(server.Port());
    client.settings.WriteServers({{kLoopback, port}});
    client.host.wordBoxText = "cat";
    client.host.history = {"dog"};

    server.AnswerNextLine(Answer{""});  // the index request gets no reply of its own
    server.AnswerNextLine(Answer{
        Reply({"DEFINITION 2", "1 catalog", "2 catcall", "cat (n.) A small domesticated carnivore.",
               "  [1913 Webster]", "Said of 100% of cats: %s %d"}),
        GetParam()});

    client.core.requests.Define();
    ASSERT_TRUE(server.WaitForReceived(30));
    EXPECT_EQ(server.Received(), "INDEX dictionary\r\nDEFINE cat\r\n");

    ASSERT_TRUE(client.PumpUntil([&] {
        return client.host.transcript.ends_with("%s %d\r\n") &&
               client.core.interpreter.responseState() == RS_HEADER;
    }));

    EXPECT_EQ(client.host.Changes(),
              (std::vector<HostEvent>{
                  {HostEventKind::kAppendText, TryingLine(server.Port())},
                  {HostEventKind::kAppendText, ConnectedLine()},
                  {HostEventKind::kSetStatusText, "Lexidor Ver. 0.8"},
                  {HostEventKind::kSetCaption, "Lexidor : 127.0.0.1 (" + port + ")"},
                  {HostEventKind::kAppendText, "----------\r\n"},
                  {HostEventKind::kInsertHistoryItem, "cat", 0},
                  {HostEventKind::kSetStatusText, "Cross References:"},
                  {HostEventKind::kAddCandidateWord, "catalog"},
                  {HostEventKind::kAddCandidateWord, "catcall"},
                  {HostEventKind::kAppendText, "cat (n.) A small domesticated carnivore.\r\n"},
                  {HostEventKind::kAppendText, "  [1913 Webster]\r\n"},
                  {HostEventKind::kAppendText, "Said of 100% of cats: %s %d\r\n"},
              }));
    EXPECT_EQ(client.host.statusText, "Cross References:");
    EXPECT_EQ(client.host.wordList, (std::vector<std::string>{"catalog", "catcall"}));
    EXPECT_EQ(client.host.wordListSelection, 0);
    EXPECT_EQ(client.host.history, (std::vector<std::string>{"cat", "dog"}));
    EXPECT_EQ(client.core.reader.pendingLength(), 0);
    EXPECT_EQ(client.core.interpreter.crossRefCount(), 0);
}

TEST_P(LookupRoad, CompleteThenDefineOfTheCompletedWord) {
    Client client;
    StandInServer server;
    client.settings.WriteServers({{kLoopback, std::to_string(server.Port())}});
    client.host.noIndexChecked = true;
    client.host.wordBoxText = "encyc";

    server.AnswerNextLine(Answer{Reply({"COMPLETION encyclopedia"}), GetParam()});
    client.core.requests.Complete();
    ASSERT_TRUE(client.PumpUntil([&] { return client.host.wordBoxText == "encyclopedia"; }));
    // The mark after the header empties the word list; wait for it too.
    ASSERT_TRUE(client.PumpUntil([&] {
        return !client.host.events.empty() &&
               client.host.events.back().kind == HostEventKind::kResetWordList;
    }));

    server.AnswerNextLine(Answer{Reply({"DEFINITION 0", "encyclopedia (n.) A work."}), GetParam()});
    client.core.requests.Define();
    ASSERT_TRUE(client.PumpUntilTranscriptEndsWith("encyclopedia (n.) A work.\r\n"));

    EXPECT_EQ(server.Received(), "COMPLETE encyc\r\nDEFINE encyclopedia\r\n");
    EXPECT_EQ(client.host.statusText, "");
    EXPECT_EQ(client.host.history, std::vector<std::string>{"encyclopedia"});
    EXPECT_EQ(client.host.transcript, TryingLine(server.Port()) + ConnectedLine() +
                                          "----------\r\nencyclopedia (n.) A work.\r\n");
}

TEST_P(LookupRoad, DefinitionHeaderEmptiesTheStatusLineOnlyOnceALookupHasGoneOut) {
    Client client;
    StandInServer server;
    client.settings.WriteServers({{kLoopback, std::to_string(server.Port())}});

    // An empty word box sends the index request alone, which is no lookup.
    server.AnswerNextLine(Answer{Reply({"DEFINITION 0", "not asked for"}), GetParam()});
    client.core.requests.Define();
    ASSERT_TRUE(client.PumpUntil([&] {
        return client.host.transcript.ends_with("not asked for\r\n") &&
               client.core.interpreter.responseState() == RS_HEADER;
    }));
    EXPECT_EQ(client.core.requests.requestSent(), 0);
    EXPECT_EQ(client.host.statusText, "Lexidor Ver. 0.8");

    client.host.wordBoxText = "cat";
    server.AnswerNextLine(Answer{""});
    server.AnswerNextLine(Answer{Reply({"DEFINITION 0", "cat (n.)"}), GetParam()});
    client.core.requests.Define();
    ASSERT_TRUE(client.PumpUntilTranscriptEndsWith("cat (n.)\r\n"));
    EXPECT_EQ(client.host.statusText, "");
}

INSTANTIATE_TEST_SUITE_P(Deliveries, LookupRoad,
                         ::testing::Values(Delivery::kWhole, Delivery::kByteByByte),
                         ::testing::PrintToStringParamName());

}  // namespace
}  // namespace lexidor::test_support
