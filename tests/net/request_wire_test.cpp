// The four lookup commands through the real connection: the bytes each puts on the wire, the
// transcript around them, and what happens when no server can be reached.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/net/net_fixture.h"
#include "tests/support/stand_in_server.h"

namespace lexidor::test_support {
namespace {

using Command = void (Requests::*)();

struct WireCase {
    const char* name;
    Command command;
    const char* word;
    bool noIndex;
    const char* wire;  // every byte the server receives, in order
    // The transcript, with "@" where the connection's Trying and Connected lines stand.
    const char* transcript;
    uint16_t requestSent;
};

const WireCase kWireCases[] = {
    // Define and Thesaurus: the index request first, even for an empty word box.
    {"DefineEmptyBox", &Requests::Define, "", false, "INDEX dictionary\r\n", "@", 0},
    {"DefineEmptyBoxNoIndex", &Requests::Define, "", true, "", "", 0},
    {"Define", &Requests::Define, "cat", false, "INDEX dictionary\r\nDEFINE cat\r\n",
     "@----------\r\n", 1},
    {"DefineNoIndex", &Requests::Define, "cat", true, "DEFINE cat\r\n", "----------\r\n@", 1},
    {"ThesaurusCold", &Requests::Thesaurus, "cold", false, "INDEX thesaurus\r\nDEFINE cold\r\n",
     "@----------\r\n", 1},
    {"ThesaurusEmptyBox", &Requests::Thesaurus, "", false, "INDEX thesaurus\r\n", "@", 0},
    // The word goes out exactly as typed.
    {"InnerSpace", &Requests::Define, "ice cream", true, "DEFINE ice cream\r\n", "----------\r\n@",
     1},
    {"PercentSigns", &Requests::Define, "100%s%d%n", true, "DEFINE 100%s%d%n\r\n",
     "----------\r\n@", 1},
    {"Blanks", &Requests::Define, "  Cat ", true, "DEFINE   Cat \r\n", "----------\r\n@", 1},
    {"EightBit", &Requests::Define, "caf\xe9", true, "DEFINE caf\xe9\r\n", "----------\r\n@", 1},
    // Complete and Endings: one line, no index, no separator.
    {"Complete", &Requests::Complete, "encyclo", false, "COMPLETE encyclo\r\n", "@", 1},
    {"CompletePercent", &Requests::Complete, "%", false, "COMPLETE %\r\n", "@", 1},
    {"CompleteEmptyBox", &Requests::Complete, "", false, "", "", 0},
    {"Endings", &Requests::Endings, "walk", false, "ENDINGS walk\r\n", "@", 1},
    {"EndingsEmptyBox", &Requests::Endings, "", false, "", "", 0},
};

void PrintTo(const WireCase& wireCase, std::ostream* out) {
    *out << wireCase.name;
}

class RequestWire : public ::testing::TestWithParam<WireCase> {};

TEST_P(RequestWire, BytesOnTheWireAndTheTranscript) {
    const WireCase& wireCase = GetParam();
    Client client;
    StandInServer server;
    client.settings.WriteServers({{kLoopback, std::to_string(server.Port())}});
    client.host.wordBoxText = wireCase.word;
    client.host.noIndexChecked = wireCase.noIndex;

    (client.core.requests.*wireCase.command)();
    const bool connected = client.connection.serverSocket() != -1;
    client.connection.DisconnectServer();
    if (connected) {
        // Everything sent before the close has arrived once the server has seen the close.
        ASSERT_TRUE(server.WaitForClosed(1));
    }

    EXPECT_EQ(server.Received(), wireCase.wire);
    std::string transcript = wireCase.transcript;
    if (const size_t at = transcript.find('@'); at != std::string::npos) {
        transcript.replace(at, 1, TryingLine(server.Port()) + ConnectedLine());
    }
    EXPECT_EQ(client.host.transcript, transcript);
    EXPECT_EQ(connected, !std::string(wireCase.wire).empty());
    EXPECT_EQ(client.core.requests.requestSent(), wireCase.requestSent);
}

INSTANTIATE_TEST_SUITE_P(Commands, RequestWire, ::testing::ValuesIn(kWireCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RequestWireOneConnection, SuccessiveRequestsShareTheConnection) {
    Client client;
    StandInServer server;
    client.settings.WriteServers({{kLoopback, std::to_string(server.Port())}});
    client.host.wordBoxText = "frost";
    client.core.requests.Define();
    client.core.requests.Thesaurus();
    client.core.requests.Complete();
    client.core.requests.Endings();
    client.connection.DisconnectServer();
    ASSERT_TRUE(server.WaitForClosed(1));
    EXPECT_EQ(server.Received(),
              "INDEX dictionary\r\nDEFINE frost\r\nINDEX thesaurus\r\nDEFINE frost\r\n"
              "COMPLETE frost\r\nENDINGS frost\r\n");
    EXPECT_EQ(server.Accepted(), 1);
    EXPECT_EQ(client.host.transcript,
              TryingLine(server.Port()) + ConnectedLine() + "----------\r\n----------\r\n");
}

TEST(RequestWireNoServer, TwoAttemptsWithTheSeparatorBetweenTheirReports) {
    Client client;
    RefusingPort refusing;
    client.settings.WriteServers({{kLoopback, std::to_string(refusing.Port())}});
    client.host.wordBoxText = "cat";
    client.core.requests.Define();

    // The index request and the definition request each look for a server on their own.
    const std::string search =
        TryingLine(refusing.Port()) + RefusedConnectReport() + RefusedPassLines() + NoHostBlock();
    EXPECT_EQ(client.host.transcript, search + "----------\r\n" + search);
    EXPECT_EQ(client.host.statusText, "Error:");
    EXPECT_EQ(client.host.caption, "Lexidor");
    EXPECT_EQ(client.core.requests.requestSent(), 1) << "set whether or not the send succeeded";
    EXPECT_EQ(client.host.history, std::vector<std::string>{"cat"});
}

TEST(RequestWireNoServer, NoEntriesAtAll) {
    Client client;
    client.host.wordBoxText = "cat";
    client.core.requests.Define();
    EXPECT_EQ(client.host.transcript, NoHostBlock() + "----------\r\n" + NoHostBlock());
}

}  // namespace
}  // namespace lexidor::test_support
