// Finding a server: the selected line's entry first, then one pass over every entry, with the
// transcript lines, status texts and captions of each outcome; and the server-list
// double-click that switches servers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/wsock.h"
#include "tests/net/net_fixture.h"
#include "tests/support/stand_in_resolver.h"
#include "tests/support/stand_in_server.h"

namespace lexidor::test_support {
namespace {

// Runs server searches against loopback ports that accept or refuse and compares what is left
// behind: the held socket, the transcript, the status text and the caption. The tests write server
// entries into the settings, set the list selection where it matters and start a search; the
// expected transcript is then joined from the fixture's line helpers in the order of the attempts.
// A serverSocket() of -1 stands for no connection. The double-click tests enter through
// OnServerListDoubleClick, which may first close a connection, and the last test assembles its
// client by hand to leave out the watcher.
std::string Port(uint16_t port) {
    return std::to_string(port);
}

// GoogleTest builds a new fixture object for every test, so no connection, transcript or selection
// carries over from one to the next. Tests with two failing entries take the second port from
// otherRefusing, so that the trying lines tell the entries apart.
class OpenServer : public ::testing::Test {
  protected:
    void Open() { client.connection.OpenServer(); }
    bool Connected() const { return client.connection.serverSocket() != -1; }

    Client client;
    StandInServer server;
    RefusingPort refusing;
    RefusingPort otherRefusing;
};

// Four settings that leave nothing to try: an empty file, a count of zero, entries whose addresses
// are empty even where a port is given, and a negative count in front of a usable entry. The
// transcript is the closing block alone, which shows that no attempt was made.
TEST_F(OpenServer, NoEntriesAndNoSelection) {
    for (const char* settings :
         {"", "[Lexidor]\nnServers=0\n", "[Lexidor]\nnServers=2\nserver0=\nport0=1\nserver1=\n",
          "[Lexidor]\nnServers=-3\nserver0=127.0.0.1\nport0=1\n"}) {
        // The transcript grows over a client's life and is compared whole, so each round needs a
        // client of its own.
        Client fresh;
        fresh.settings.Write(settings);
        fresh.connection.OpenServer();
        EXPECT_EQ(fresh.connection.serverSocket(), -1);
        EXPECT_EQ(fresh.host.transcript, NoHostBlock()) << settings;
        EXPECT_EQ(fresh.host.statusText, "Error:");
        EXPECT_EQ(fresh.host.caption, "Lexidor");
    }
}

TEST_F(OpenServer, NothingReachableEndsWithStatusCaptionAndBlockInThatOrder) {
    client.settings.WriteServers({{kLoopback, Port(refusing.Port())}});
    Open();
    const std::vector<HostEvent> changes = client.host.Changes();
    // Guards the subtraction below: with fewer than eight changes, end() - 8 would point before
    // the beginning. The eight are one status text, one caption and the six pieces of the block;
    // what the failed attempt wrote earlier is left out.
    ASSERT_GE(changes.size(), 8u);
    const std::vector<HostEvent> ending(changes.end() - 8, changes.end());
    EXPECT_EQ(
        ending,
        (std::vector<HostEvent>{
            {HostEventKind::kSetStatusText, "Error:"},
            {HostEventKind::kSetCaption, "Lexidor"},
            {HostEventKind::kAppendText, "\r\n"},
            {HostEventKind::kAppendText, "**********\r\n"},
            {HostEventKind::kAppendText,
             "Couldn't access a webster host.  Be sure to set at least one\r\n"},
            {HostEventKind::kAppendText,
             "Webster address and port in the options dialog.  I have opted to\r\n"},
            {HostEventKind::kAppendText,
             "use \"webster\" as the default service name for Lexidor\r\n"},
            {HostEventKind::kAppendText, "if this causes problems please let me know. vantre\r\n"},
        }));
}

TEST_F(OpenServer, FirstReachableEntryOfThePass) {
    client.settings.WriteServers(
        {{kLoopback, Port(refusing.Port())}, {kLoopback, Port(server.Port())}});
    Open();
    ASSERT_TRUE(Connected());
    // A failed entry of the pass leaves two parts: the report that the connection attempt writes
    // itself, then the lines that the pass adds. A successful entry adds only its trying and
    // connected lines, and the pass stops there.
    EXPECT_EQ(client.host.transcript, TryingLine(refusing.Port()) + RefusedConnectReport() +
                                          RefusedPassLines() + TryingLine(server.Port()) +
                                          ConnectedLine());
    EXPECT_EQ(client.host.statusText, "Lexidor Ver. 0.8");
    EXPECT_EQ(client.host.caption, "Lexidor : 127.0.0.1 (" + Port(server.Port()) + ")");
    EXPECT_TRUE(client.sockets.watcher.IsWatching(client.connection.serverSocket()))
        << "read events are asked for";
}

TEST_F(OpenServer, SelectedEntryRefusingThenThePassFindsEntryZero) {
    client.settings.WriteServers(
        {{kLoopback, Port(server.Port())}, {kLoopback, Port(refusing.Port())}});
    // Lines count from 0, so this is the refusing second entry. After it fails, the pass starts at
    // entry 0 and connects, so entry 1 is not tried again.
    client.host.serverListSelection = 1;
    Open();
    ASSERT_TRUE(Connected());
    // No "Problem with server host" for the selected entry.
    EXPECT_EQ(client.host.transcript, TryingLine(refusing.Port()) + RefusedConnectReport() +
                                          TryingLine(server.Port()) + ConnectedLine());
    EXPECT_EQ(client.host.caption, "Lexidor : 127.0.0.1 (" + Port(server.Port()) + ")");
}

// Entry 0 refuses, so a pass running before or after the selected attempt would leave its lines in
// the transcript.
TEST_F(OpenServer, SelectedEntryReachableIsTheOnlyAttempt) {
    client.settings.WriteServers(
        {{kLoopback, Port(refusing.Port())}, {kLoopback, Port(server.Port())}});
    client.host.serverListSelection = 1;
    Open();
    ASSERT_TRUE(Connected());
    EXPECT_EQ(client.host.transcript, TryingLine(server.Port()) + ConnectedLine());
}

TEST_F(OpenServer, SelectedAndEveryEntryRefusing) {
    // The two ports differ, so the order of the three attempts can be read from the trying lines.
    // The pass does not leave out the entry that already failed as the selection.
    client.settings.WriteServers(
        {{kLoopback, Port(refusing.Port())}, {kLoopback, Port(otherRefusing.Port())}});
    client.host.serverListSelection = 1;
    Open();
    EXPECT_FALSE(Connected());
    // Entry 1, then entry 0, then entry 1 again in its turn.
    EXPECT_EQ(client.host.transcript, TryingLine(otherRefusing.Port()) + RefusedConnectReport() +
                                          TryingLine(refusing.Port()) + RefusedConnectReport() +
                                          RefusedPassLines() + TryingLine(otherRefusing.Port()) +
                                          RefusedConnectReport() + RefusedPassLines() +
                                          NoHostBlock());
    EXPECT_EQ(client.host.statusText, "Error:");
    EXPECT_EQ(client.host.caption, "Lexidor");
}

TEST_F(OpenServer, SelectedLineStandsForTheEntryItShowsAcrossGaps) {
    // The list shows only the entries with an address: line k is the k-th of them.
    struct GapCase {
        std::vector<SettingsFile::Entry> entries;
        int selection;
    };
    const SettingsFile::Entry reachable{kLoopback, Port(server.Port())};
    const SettingsFile::Entry refusingEntry{kLoopback, Port(refusing.Port())};
    // The empty entry still has a port of its own, so an attempt at it would show up as a trying
    // line with that port.
    const SettingsFile::Entry empty{"", Port(otherRefusing.Port())};
    for (const GapCase& gap : {
             GapCase{{refusingEntry, empty, reachable}, 1},         // the gap inside
             GapCase{{empty, refusingEntry, reachable}, 1},         // the gap first
             GapCase{{empty, refusingEntry, empty, reachable}, 1},  // two gaps
         }) {
        Client fresh;
        fresh.settings.WriteServers(gap.entries);
        fresh.host.serverListSelection = gap.selection;
        fresh.connection.OpenServer();
        EXPECT_NE(fresh.connection.serverSocket(), -1) << "line " << gap.selection;
        EXPECT_EQ(fresh.host.transcript, TryingLine(server.Port()) + ConnectedLine())
            << "line " << gap.selection;
    }
}

TEST_F(OpenServer, SelectionBeyondTheEntriesReadsAnEmptyAddress) {
    client.settings.WriteServers({{kLoopback, Port(server.Port())}});
    client.host.serverListSelection = 5;
    Open();
    ASSERT_TRUE(Connected());
    EXPECT_EQ(client.host.transcript, TryingLine(server.Port()) + ConnectedLine());
}

TEST_F(OpenServer, SettingsAreReadAfreshAtEveryAttempt) {
    client.settings.WriteServers({{kLoopback, Port(refusing.Port())}});
    Open();
    EXPECT_FALSE(Connected());
    // Cleared so that the comparison below covers the second search alone.
    client.host.transcript.clear();
    client.settings.WriteServers({{kLoopback, Port(server.Port())}});
    Open();
    ASSERT_TRUE(Connected());
    EXPECT_EQ(client.host.transcript, TryingLine(server.Port()) + ConnectedLine());
}

TEST_F(OpenServer, UnknownHostInThePass) {
    client.settings.WriteServers(
        {{"no-such-host.invalid", "2627"}, {kLoopback, Port(server.Port())}});
    Open();
    ASSERT_TRUE(Connected());
    const std::string& transcript = client.host.transcript;
    // The .invalid domain is reserved, so the name belongs to no real host. The code 11001 has no
    // entry in the socket error table, which is why its text is "unknown error".
    const std::string head =
        "Trying webster server at address no-such-host.invalid, port 2627 ...\r\n"
        "\r\nLexidor: no-such-host.invalid: unknown host (11001)\r\nunknown error\r\n"
        "Problem with server host no-such-host.invalid\r\n"
        "webster server error: ";
    EXPECT_TRUE(transcript.starts_with(head)) << transcript;
    // The error text after it is whatever the C library last left; one line of it.
    EXPECT_TRUE(transcript.ends_with("\r\n" + TryingLine(server.Port()) + ConnectedLine()))
        << transcript;
}

// The entries of a search are read once, as it begins: a change made during the pass (here by
// the host lookup of the first entry, while the pass waits for it) counts from the next search.
TEST_F(OpenServer, APassTakesTheEntriesAsTheyWereWhenItBegan) {
    // Only the port of entry 1 varies, so the port in its trying line tells which state of the
    // file a search used.
    const auto settingsWith = [](uint16_t port) {
        return "[Lexidor]\nnServers=2\nserver0=changing.example\nport0=2627\n"
               "server1=127.0.0.1\nport1=" +
               std::to_string(port) + "\n";
    };
    // The resolver has to be passed to the client's constructor, before that client's settings
    // exist. The pointer is therefore filled in afterwards, and must be set before the first
    // search, because the lookup writes through it.
    SettingsFile* settings = nullptr;
    // Captures by reference, so everything it uses is declared before the client that calls it.
    // The not-found result makes entry 0 fail and sends the pass on to entry 1.
    const auto rewriteDuringLookup = [&](const std::string&) {
        settings->Write(settingsWith(server.Port()));
        return wsock::HostLookup{wsock::WSAHOST_NOT_FOUND, {}, {}};
    };
    Client changing(wsock::SocketsLayer::kWaitLimit, wsock::Resolver{rewriteDuringLookup, {}});
    settings = &changing.settings;
    changing.settings.Write(settingsWith(refusing.Port()));

    changing.connection.OpenServer();
    // By now the file names the reachable port, yet entry 1 was tried at the refusing one it had
    // when the search began.
    EXPECT_EQ(changing.connection.serverSocket(), -1);
    EXPECT_TRUE(changing.host.transcript.ends_with(
        TryingLine(refusing.Port()) + RefusedConnectReport() + RefusedPassLines() + NoHostBlock()))
        << changing.host.transcript;

    // The next search reads the file again.
    changing.connection.OpenServer();
    EXPECT_NE(changing.connection.serverSocket(), -1);
    EXPECT_TRUE(changing.host.transcript.ends_with(TryingLine(server.Port()) + ConnectedLine()));
}

// An empty value, a non-numeric one and a missing line all read as port 0. The trying line shows
// that 0, not the port that the service lookup supplies later in the attempt.
TEST_F(OpenServer, MissingOrNonNumericPortsAskForTheWebsterService) {
    for (const char* port : {"port0=\n", "port0=abc\n", ""}) {
        SCOPED_TRACE(port);
        Client listed(wsock::SocketsLayer::kWaitLimit, WithServices({{"webster", server.Port()}}));
        listed.settings.Write(std::string("[Lexidor]\nnServers=1\nserver0=127.0.0.1\n") + port);
        listed.connection.OpenServer();
        EXPECT_NE(listed.connection.serverSocket(), -1);
        EXPECT_EQ(listed.host.transcript,
                  "Trying webster server at address 127.0.0.1, port 0 ...\r\n" + ConnectedLine());
    }
}

TEST_F(OpenServer, PortsAreWrittenUnsigned) {
    // A port of 65535 (also written as -1, which reads as the same 16 bits) is refused on
    // loopback; the lines show it as an unsigned number.
    client.settings.WriteServers({{kLoopback, "65535"}, {kLoopback, "-1"}});
    Open();
    // One line serves both entries: -1 in 16 bits is 65536 - 1 = 65535, where a signed print would
    // show -1 for both.
    const std::string trying = "Trying webster server at address 127.0.0.1, port 65535 ...\r\n";
    EXPECT_EQ(client.host.transcript, trying + RefusedConnectReport() + RefusedPassLines() +
                                          trying + RefusedConnectReport() + RefusedPassLines() +
                                          NoHostBlock());
}

TEST_F(OpenServer, LongestAddressInTheLines) {
    // Far beyond the 253 characters that a DNS name may have, so the lookup fails. The address
    // must then appear uncut in all three lines that quote it.
    const std::string address(511, 'b');
    client.settings.WriteServers({{address, "2627"}});
    Open();
    EXPECT_TRUE(client.host.transcript.starts_with(
        "Trying webster server at address " + address + ", port 2627 ...\r\n" +
        "\r\nLexidor: " + address + ": unknown host (11001)\r\nunknown error\r\n" +
        "Problem with server host " + address + "\r\n"))
        << client.host.transcript;
}

TEST_F(OpenServer, AnOpenConnectionIsClosedFirst) {
    client.settings.WriteServers({{kLoopback, Port(server.Port())}});
    Open();
    ASSERT_TRUE(Connected());
    client.host.transcript.clear();
    Open();
    ASSERT_TRUE(Connected());
    // Only the start and the end are compared, since the error text between them comes from the C
    // library and is not fixed.
    EXPECT_TRUE(client.host.transcript.starts_with("Webster server error: "))
        << client.host.transcript;
    EXPECT_TRUE(client.host.transcript.ends_with("\r\nWebster server connection closed.\r\n" +
                                                 TryingLine(server.Port()) + ConnectedLine()));
    // One close and two accepted connections prove that the second search made a new connection.
    // The socket number could not show this, because the system may hand out a closed descriptor's
    // number again.
    EXPECT_TRUE(server.WaitForClosed(1));
    EXPECT_TRUE(server.WaitForAccepted(2));
}

// ---- The server-list double-click ----------------------------------------------------------

TEST_F(OpenServer, DoubleClickWithoutSelectionChangesNothing) {
    client.settings.WriteServers({{kLoopback, Port(server.Port())}});
    Open();
    const wsock::SOCKET before = client.connection.serverSocket();
    // The count of changes also catches a status text or caption set again to the same value, and
    // a reconnect that happened to get the same socket number.
    const size_t eventsBefore = client.host.Changes().size();
    client.connection.OnServerListDoubleClick();
    EXPECT_EQ(client.connection.serverSocket(), before);
    EXPECT_EQ(client.host.Changes().size(), eventsBefore);
}

TEST_F(OpenServer, DoubleClickWhileConnectedClosesAndSearchesFromTheSelection) {
    client.settings.WriteServers(
        {{kLoopback, Port(server.Port())}, {kLoopback, Port(refusing.Port())}});
    Open();
    ASSERT_TRUE(Connected());
    // Drops what the first search recorded, so that changes[0] is the first effect of the
    // double-click.
    client.host.events.clear();
    client.host.transcript.clear();
    client.host.serverListSelection = 1;
    client.connection.OnServerListDoubleClick();
    ASSERT_TRUE(Connected());

    const std::vector<HostEvent> changes = client.host.Changes();
    ASSERT_GE(changes.size(), 3u);
    // The order of closing is status text, error line, closed line. This status is only passing:
    // the search that follows sets the connected one, checked at the end.
    EXPECT_EQ(changes[0], (HostEvent{HostEventKind::kSetStatusText, "Webster Server Error:"}));
    EXPECT_EQ(changes[1].kind, HostEventKind::kAppendText);
    EXPECT_TRUE(changes[1].text.starts_with("Webster server error: "));
    EXPECT_EQ(changes[2],
              (HostEvent{HostEventKind::kAppendText, "Webster server connection closed.\r\n"}));
    // The clicked line is tried first and refuses, without the pass's own lines; the pass then
    // returns to entry 0, the server that was just left.
    EXPECT_TRUE(client.host.transcript.ends_with(
        "Webster server connection closed.\r\n" + TryingLine(refusing.Port()) +
        RefusedConnectReport() + TryingLine(server.Port()) + ConnectedLine()));
    EXPECT_EQ(client.host.statusText, "Lexidor Ver. 0.8");
}

TEST_F(OpenServer, DoubleClickWithoutConnectionOnlySearches) {
    client.settings.WriteServers({{kLoopback, Port(server.Port())}});
    client.host.serverListSelection = 0;
    client.connection.OnServerListDoubleClick();
    ASSERT_TRUE(Connected());
    // With nothing open there is nothing to close, so the transcript starts directly with the
    // trying line.
    EXPECT_EQ(client.host.transcript, TryingLine(server.Port()) + ConnectedLine());
}

// A connection whose replies could never be read is no use: an attempt whose read
// notifications cannot be asked for counts as failed, and the search goes on to the next
// entry. Here the first layer has no watcher, so every such request fails.
TEST(OpenServerNotifications, AnAttemptWithoutThemFailsAndTheSearchGoesOn) {
    StandInServer server;
    SettingsFile settings;
    settings.WriteServers({{kLoopback, Port(server.Port())}});
    RecordingHost host;
    QueuedMessageWindow window;
    wsock::SocketsLayer sockets(nullptr);
    wsock::WSADATA data;
    // The layer is started by hand, with 0x0101 asking for Winsock version 1.1. In a layer that
    // was not started the calls fail, and the attempt would not get as far as asking for
    // notifications.
    ASSERT_EQ(sockets.WSAStartup(0x0101, &data), 0);
    DictionaryClient client(host, settings.Path().c_str(), sockets, window);

    client.connection.OpenServer();
    EXPECT_EQ(client.connection.serverSocket(), -1);
    // No refusal stands before this report, because the connect itself succeeded. The second line
    // is the table's fixed text for 10022, whichever call gave that code.
    const std::string report =
        "\r\nLexidor: could not ask for read notifications (10022)\r\n"
        "The socket is not already bound to an address\r\n";
    EXPECT_TRUE(host.transcript.starts_with(TryingLine(server.Port()) + report +
                                            "Problem with server host 127.0.0.1\r\n"))
        << host.transcript;
    EXPECT_TRUE(host.transcript.ends_with(NoHostBlock()));
    EXPECT_EQ(host.statusText, "Error:");
    EXPECT_TRUE(server.WaitForClosed(1)) << "the unusable connection is closed";
    // Pairs with the WSAStartup above. The EXPECT checks in between do not leave the test, so this
    // runs even when one of them fails.
    sockets.WSACleanup();
}

}  // namespace
}  // namespace lexidor::test_support
