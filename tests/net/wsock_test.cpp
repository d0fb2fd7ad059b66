// The sockets layer on real loopback sockets: start-up, address and service lookup, connect,
// send and recv with their error codes, and the read notifications through the poll watcher.

#include "net/wsock.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cstring>
#include <string>

#include "net/poll_watcher.h"
#include "tests/net/net_fixture.h"
#include "tests/support/stand_in_server.h"

namespace wsock {
namespace {

using lexidor::test_support::Afterwards;
using lexidor::test_support::Answer;
using lexidor::test_support::QueuedMessageWindow;
using lexidor::test_support::RefusingPort;
using lexidor::test_support::SocketsStarted;
using lexidor::test_support::StandInServer;

// The number SetUp hands to WSAAsyncSelect and the one a queued message must carry back. The tests
// depend on the two being equal, not on the value.
constexpr unsigned kMessage = 1124;

// Copies the four parts in memory order, so the result is in network order on any machine: on a
// little-endian one Address(127, 0, 0, 1) is the number 0x0100007F. That is the form s_addr,
// inet_addr and h_addr_list use, so it needs no htonl.
uint32_t Address(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    const uint8_t bytes[4] = {a, b, c, d};
    uint32_t address;
    std::memcpy(&address, bytes, sizeof address);
    return address;
}

// Takes the port in host order and converts it here, so callers pass server.Port() as it is.
// Clearing the record first also zeroes its padding bytes.
sockaddr_in LoopbackRecord(uint16_t port) {
    sockaddr_in record;
    std::memset(&record, 0, sizeof record);
    record.sin_family = AF_INET;
    record.sin_port = htons(port);
    record.sin_addr.s_addr = Address(127, 0, 0, 1);
    return record;
}

// A connected socket to the loopback port, or INVALID_SOCKET.
SOCKET ConnectTo(SocketsLayer& layer, uint16_t port) {
    const SOCKET s = layer.socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in record = LoopbackRecord(port);
    // A failed socket() skips the connect, so the last error still tells about the first call that
    // failed.
    if (s < 0 || layer.connect(s, reinterpret_cast<const sockaddr*>(&record), sizeof record) != 0) {
        return INVALID_SOCKET;
    }
    return s;
}

// ---- Start-up ------------------------------------------------------------------------------

TEST(WSAStartup, GrantsOneOneToRequestsFromOneOneUp) {
    // A layer without a watcher is enough for tests that ask for no read notifications;
    // NeedAWatcher shows what such a layer refuses.
    SocketsLayer layer(nullptr);
    // The major version is in the low byte and the minor in the high one: 0x0201 asks for 1.2 and
    // 0x0102 for 2.1. Higher requests are granted, but wVersion answers 1.1.
    for (uint16_t requested : {0x0101, 0x0201, 0x0202, 0x0102}) {
        WSADATA data;
        ASSERT_EQ(layer.WSAStartup(requested, &data), 0) << std::hex << requested;
        EXPECT_EQ(data.wVersion, 0x0101);
        EXPECT_EQ(data.wVersion & 0xFF, 1);  // major
        EXPECT_EQ(data.wVersion >> 8, 1);    // minor
        EXPECT_EQ(layer.WSACleanup(), 0);
    }
}

// The requests are 1.0, 0.0, 0.1 and 0.255. The last one shows why the bytes must be compared
// major first: as a plain number 0xFF00 is above 0x0101, yet its major version is 0.
TEST(WSAStartup, RefusesVersionsBelowOneOne) {
    SocketsLayer layer(nullptr);
    for (uint16_t requested : {0x0001, 0x0000, 0x0100, 0xFF00}) {
        WSADATA data;
        EXPECT_EQ(layer.WSAStartup(requested, &data), WSAVERNOTSUPPORTED) << std::hex << requested;
    }
    // The version is a good one here, so the missing WSADATA alone causes the failure.
    EXPECT_EQ(layer.WSAStartup(0x0101, nullptr), WSAEFAULT);
    // None of them counts as a start-up.
    EXPECT_EQ(layer.socket(AF_INET, SOCK_STREAM, 0), INVALID_SOCKET);
    EXPECT_EQ(layer.WSAGetLastError(), WSANOTINITIALISED);
}

TEST(WSAStartup, EveryCallFailsWithoutIt) {
    SocketsLayer layer(nullptr);
    EXPECT_EQ(layer.WSACleanup(), SOCKET_ERROR);
    EXPECT_EQ(layer.WSAGetLastError(), WSANOTINITIALISED);
    char byte = 0;
    // SOCKET is a plain int and INVALID_SOCKET equals SOCKET_ERROR, so the result of socket() can
    // stand in one list with the others. Descriptor 3 need not be open: the missing start-up is
    // reported, not WSAENOTSOCK.
    for (int result : {layer.socket(AF_INET, SOCK_STREAM, 0), layer.send(3, &byte, 1, 0),
                       layer.recv(3, &byte, 1, 0), layer.closesocket(3)}) {
        EXPECT_EQ(result, SOCKET_ERROR);
        EXPECT_EQ(layer.WSAGetLastError(), WSANOTINITIALISED);
    }
    // The lookups report failure by a null pointer. The Lookup tests find these same names after a
    // start-up, so the names are not the cause here.
    EXPECT_EQ(layer.gethostbyname("localhost"), nullptr);
    EXPECT_EQ(layer.getservbyname("http", "tcp"), nullptr);
}

// Start-ups are counted: two make 2, the first cleanup leaves 1 and sockets still work, the second
// leaves 0 and the next socket() is refused.
TEST(WSAStartup, EachStartUpNeedsItsOwnCleanup) {
    SocketsLayer layer(nullptr);
    WSADATA data;
    ASSERT_EQ(layer.WSAStartup(0x0101, &data), 0);
    ASSERT_EQ(layer.WSAStartup(0x0101, &data), 0);
    EXPECT_EQ(layer.WSACleanup(), 0);
    const SOCKET s = layer.socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_GE(s, 0);
    EXPECT_EQ(layer.closesocket(s), 0);
    EXPECT_EQ(layer.WSACleanup(), 0);
    EXPECT_EQ(layer.socket(AF_INET, SOCK_STREAM, 0), INVALID_SOCKET);
}

// Each layer counts its own start-ups and keeps its own last error.
TEST(WSAStartup, TwoLayersShareNothing) {
    SocketsLayer started(nullptr);
    SocketsLayer other(nullptr);
    WSADATA data;
    ASSERT_EQ(started.WSAStartup(0x0101, &data), 0);
    char byte = 0;
    // This failure comes before the one of the other layer. With a shared last error, started
    // would later read WSANOTINITIALISED instead of its own WSAENOTSOCK.
    EXPECT_EQ(started.send(-1, &byte, 1, 0), SOCKET_ERROR);
    EXPECT_EQ(other.socket(AF_INET, SOCK_STREAM, 0), INVALID_SOCKET);
    EXPECT_EQ(other.WSAGetLastError(), WSANOTINITIALISED);
    EXPECT_EQ(started.WSAGetLastError(), WSAENOTSOCK);
    // The refused cleanup must not lower the count of the started layer; the socket opened next
    // would fail if it did.
    EXPECT_EQ(other.WSACleanup(), SOCKET_ERROR);
    const SOCKET s = started.socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_GE(s, 0);
    started.closesocket(s);
    EXPECT_EQ(started.WSACleanup(), 0);
}

// ---- Byte order and addresses ----------------------------------------------------------------

TEST(ByteOrder, NetworkOrderIsMostSignificantFirst) {
    const uint16_t net = htons(0x1234);
    uint8_t bytes[2];
    // The bytes are looked at in memory, because the numeric value of net differs by machine:
    // 0x3412 on a little-endian one.
    std::memcpy(bytes, &net, sizeof bytes);
    EXPECT_EQ(bytes[0], 0x12);
    EXPECT_EQ(bytes[1], 0x34);
}

TEST(InetAddr, DottedAddresses) {
    EXPECT_EQ(inet_addr("127.0.0.1"), Address(127, 0, 0, 1));
    // Zero is a valid result, so a caller must compare with INADDR_NONE and not test for zero.
    EXPECT_EQ(inet_addr("0.0.0.0"), Address(0, 0, 0, 0));
    EXPECT_EQ(inet_addr("192.168.10.254"), Address(192, 168, 10, 254));
    EXPECT_EQ(inet_addr("10.0.200.7"), Address(10, 0, 200, 7));
    // The broadcast address reads like the failure, so the caller looks it up by name.
    EXPECT_EQ(inet_addr("255.255.255.255"), INADDR_NONE);
}

TEST(InetAddr, EverythingElseIsNoDottedAddress) {
    for (const char* text :
         {"", "localhost", "dict.example.org", "1.2.3", "1.2.3.4.5", "256.1.1.1", "1.2.3.256",
          "1.2.3.4 ", " 1.2.3.4", "01.2.3.4", "1..3.4", "1.2.3.", ".1.2.3", "1234.1.1.1",
          "0x7f.0.0.1", "-1.2.3.4", "1.2.3.4\n", "127.0.0.1:2627"}) {
        EXPECT_EQ(inet_addr(text), INADDR_NONE) << '"' << text << '"';
    }
    EXPECT_EQ(inet_addr(nullptr), INADDR_NONE);
}

// The base for tests that need a started layer. GoogleTest builds a new fixture for each test, so
// no last error carries over. The member sockets must stay declared before layer, which refers
// into it.
class Started : public ::testing::Test {
  protected:
    SocketsStarted sockets;
    SocketsLayer& layer = sockets.layer;
};

using Lookup = Started;

TEST_F(Lookup, HostByName) {
    const hostent* entry = layer.gethostbyname("localhost");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->h_addrtype, AF_INET);
    EXPECT_EQ(entry->h_length, 4);
    ASSERT_NE(entry->h_addr_list[0], nullptr);
    uint32_t first;
    // h_addr_list points to raw bytes in network order with no promise of alignment, hence the
    // copy. Further addresses may follow; just the first is checked.
    std::memcpy(&first, entry->h_addr_list[0], sizeof first);
    EXPECT_EQ(first, Address(127, 0, 0, 1));
}

// inet_addr cannot tell this address from its failure value, so the name lookup has to accept it.
// All four bytes are 255, so the number is the same in either byte order, and the null after it
// shows a list of one.
TEST_F(Lookup, HostByNameTakesDottedAddressesAndTheBroadcastAddress) {
    const hostent* entry = layer.gethostbyname("255.255.255.255");
    ASSERT_NE(entry, nullptr);
    uint32_t first;
    std::memcpy(&first, entry->h_addr_list[0], sizeof first);
    EXPECT_EQ(first, 0xFFFFFFFFu);
    EXPECT_EQ(entry->h_addr_list[1], nullptr);
}

// The top-level domain "invalid" is reserved and resolves nowhere. A name of 511 letters is beyond
// what DNS allows (63 to a label) and must still end as host not found, while a null name is a bad
// pointer and gets WSAEFAULT.
TEST_F(Lookup, UnknownHostIsHostNotFound) {
    EXPECT_EQ(layer.gethostbyname("no-such-host.invalid"), nullptr);
    EXPECT_EQ(layer.WSAGetLastError(), WSAHOST_NOT_FOUND);
    EXPECT_EQ(layer.gethostbyname(std::string(511, 'a').c_str()), nullptr);
    EXPECT_EQ(layer.WSAGetLastError(), WSAHOST_NOT_FOUND);
    EXPECT_EQ(layer.gethostbyname(nullptr), nullptr);
    EXPECT_EQ(layer.WSAGetLastError(), WSAEFAULT);
}

TEST_F(Lookup, ServiceByNameKeepsThePortInNetworkOrder) {
    const servent* entry = layer.getservbyname("http", "tcp");
    ASSERT_NE(entry, nullptr) << "the system's service list names http";
    // The port stays as the network has it: on a little-endian machine 80 reads as 0x5000, that is
    // 20480. The cast makes the comparison independent of the width and sign of s_port.
    EXPECT_EQ(static_cast<uint16_t>(entry->s_port), htons(80));
    EXPECT_STREQ(entry->s_name, "http");
}

TEST_F(Lookup, UnknownServiceIsNoData) {
    EXPECT_EQ(layer.getservbyname("lexidor-no-such-service", "tcp"), nullptr);
    EXPECT_EQ(layer.WSAGetLastError(), WSANO_DATA);
}

// ---- Connect, send, recv ---------------------------------------------------------------------

using Sockets = Started;

TEST_F(Sockets, RefusedConnect) {
    RefusingPort refusing;
    const SOCKET s = layer.socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    const sockaddr_in record = LoopbackRecord(refusing.Port());
    EXPECT_EQ(layer.connect(s, reinterpret_cast<const sockaddr*>(&record), sizeof record),
              SOCKET_ERROR);
    EXPECT_EQ(layer.WSAGetLastError(), WSAECONNREFUSED);
    EXPECT_EQ(layer.closesocket(s), 0);
}

// A request goes out as it is sent, not after the acknowledgement of the one before it, which
// a server that answers INDEX with nothing gives late: Nagle's algorithm is off.
TEST_F(Sockets, StreamSocketsSendAtOnce) {
    const SOCKET s = layer.socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    int noDelay = 0;
    socklen_t size = sizeof noDelay;
    // The SOCKET goes straight to the system's getsockopt, which works because it is the
    // descriptor itself.
    ASSERT_EQ(getsockopt(s, IPPROTO_TCP, TCP_NODELAY, &noDelay, &size), 0);
    EXPECT_NE(noDelay, 0);
    layer.closesocket(s);
}

// The record names a listening server, so a call that got past the checks would show in
// Accepted(). Each call breaks one thing: the length, the pointer, then the family. The same
// socket serves for all three.
TEST_F(Sockets, ConnectTakesOnlyInternetRecordsOfSixteenBytes) {
    StandInServer server;
    const SOCKET s = layer.socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in record = LoopbackRecord(server.Port());
    EXPECT_EQ(layer.connect(s, reinterpret_cast<const sockaddr*>(&record), 8), SOCKET_ERROR);
    EXPECT_EQ(layer.WSAGetLastError(), WSAEFAULT);
    EXPECT_EQ(layer.connect(s, nullptr, 16), SOCKET_ERROR);
    EXPECT_EQ(layer.WSAGetLastError(), WSAEFAULT);
    record.sin_family = 23;
    EXPECT_EQ(layer.connect(s, reinterpret_cast<const sockaddr*>(&record), sizeof record),
              SOCKET_ERROR);
    EXPECT_EQ(layer.WSAGetLastError(), WSAEAFNOSUPPORT);
    layer.closesocket(s);
    EXPECT_EQ(server.Accepted(), 0);
}

TEST_F(Sockets, SendAndReceiveBytesUnchanged) {
    StandInServer server;
    const std::string reply = "DEFINITION 0\r\n\x01\xff text\r\n\x80";
    // The answer must be set up before the request line is sent, since that line is what sets it
    // off.
    server.AnswerNextLine(Answer{reply});
    const SOCKET s = ConnectTo(layer, server.Port());
    ASSERT_GE(s, 0);
    const std::string request = "DEFINE caf\xe9\r\n";
    EXPECT_EQ(layer.send(s, request.data(), static_cast<int>(request.size()), 0),
              static_cast<int>(request.size()));
    std::string received;
    char buffer[512];
    // TCP keeps no message borders, so the reply may come in several pieces. The assertion inside
    // ends the loop on a close (0) or an error (-1), where it would otherwise not finish.
    while (received.size() < reply.size()) {
        const int count = layer.recv(s, buffer, sizeof buffer, 0);
        ASSERT_GT(count, 0);
        received.append(buffer, static_cast<size_t>(count));
    }
    EXPECT_EQ(received, reply);
    // A successful send means just that the system took the bytes; the server may not have read
    // them yet, so the test waits before comparing.
    EXPECT_TRUE(server.WaitForReceived(request.size()));
    EXPECT_EQ(server.Received(), request);
    layer.closesocket(s);
}

TEST_F(Sockets, ReceiveGivesZeroOnThePeersClose) {
    StandInServer server;
    server.AnswerNextLine(Answer{"bye", {}, Afterwards::kClose});
    const SOCKET s = ConnectTo(layer, server.Port());
    ASSERT_GE(s, 0);
    ASSERT_EQ(layer.send(s, "x\n", 2, 0), 2);
    char buffer[512];
    // The close shows after the data that came before it: first the three bytes of "bye", then 0,
    // which is no error and sets no code.
    EXPECT_EQ(layer.recv(s, buffer, sizeof buffer, 0), 3);
    EXPECT_EQ(layer.recv(s, buffer, sizeof buffer, 0), 0);
    layer.closesocket(s);
}

TEST_F(Sockets, SendAfterTheConnectionIsGoneFailsWithoutASignal) {
    StandInServer server;
    server.AnswerNextLine(Answer{"", {}, Afterwards::kReset});
    const SOCKET s = ConnectTo(layer, server.Port());
    ASSERT_GE(s, 0);
    ASSERT_EQ(layer.send(s, "x\n", 2, 0), 2);
    // Waits until the server has dropped the connection, so that the receive meets the reset.
    ASSERT_TRUE(server.WaitForClosed(1));
    char buffer[16];
    // The receive uses up the pending ECONNRESET. The send after it then gets EPIPE from the
    // system, which the layer turns into the same code, 10054.
    EXPECT_EQ(layer.recv(s, buffer, sizeof buffer, 0), SOCKET_ERROR);
    EXPECT_EQ(layer.WSAGetLastError(), WSAECONNRESET);
    // The process would die of SIGPIPE here if the layer let the system raise it.
    EXPECT_EQ(layer.send(s, "y\n", 2, 0), SOCKET_ERROR);
    EXPECT_EQ(layer.WSAGetLastError(), WSAECONNRESET);
    layer.closesocket(s);
}

TEST_F(Sockets, CallsOnNoSocket) {
    char byte = 0;
    EXPECT_EQ(layer.send(-1, &byte, 1, 0), SOCKET_ERROR);
    EXPECT_EQ(layer.WSAGetLastError(), WSAENOTSOCK);
    EXPECT_EQ(layer.recv(-1, &byte, 1, 0), SOCKET_ERROR);
    EXPECT_EQ(layer.WSAGetLastError(), WSAENOTSOCK);
    EXPECT_EQ(layer.closesocket(-1), SOCKET_ERROR);
    EXPECT_EQ(layer.WSAGetLastError(), WSAENOTSOCK);
    // Both the socket and the length are bad here, and WSAEINVAL shows that the length is checked
    // first.
    EXPECT_EQ(layer.send(-1, &byte, -1, 0), SOCKET_ERROR);
    EXPECT_EQ(layer.WSAGetLastError(), WSAEINVAL);
}

// The last error is meaningful just after a failed call: the successful socket() and closesocket()
// between leave the old WSAENOTSOCK in place.
TEST_F(Sockets, SuccessLeavesTheLastErrorAlone) {
    char byte = 0;
    ASSERT_EQ(layer.send(-1, &byte, 1, 0), SOCKET_ERROR);
    const SOCKET s = layer.socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    layer.closesocket(s);
    EXPECT_EQ(layer.WSAGetLastError(), WSAENOTSOCK);
}

// ---- Read notifications ------------------------------------------------------------------------

class Notifications : public Started {
  protected:
    void SetUp() override {
        s = ConnectTo(layer, server.Port());
        ASSERT_GE(s, 0);
        ASSERT_EQ(layer.WSAAsyncSelect(s, window, kMessage, FD_READ), 0);
    }
    // GoogleTest runs this even when SetUp failed, hence the test of s. Closing also ends the
    // watch, which has to happen while window still exists, because notifications are posted into
    // its queue.
    void TearDown() override {
        if (s >= 0) {
            layer.closesocket(s);
        }
    }
    // The server answers the request line with bytes.
    void ServerSends(const std::string& bytes, Afterwards afterwards = Afterwards::kStayOpen) {
        // Set up first, then triggered by the three bytes of "go\n", which
        // NoEventsStopsTheNotifications waits for.
        server.AnswerNextLine(Answer{bytes, {}, afterwards});
        ASSERT_EQ(layer.send(s, "go\n", 3, 0), 3);
    }
    // Turns the loop until a notification is queued or a second has passed.
    bool WaitForNotification() {
        // 50 turns of 20 ms make the second. A message already queued ends the wait at once, so a
        // test waiting for a second one must clear the queue first.
        for (int turn = 0; turn < 50 && window.queue.empty(); ++turn) {
            sockets.watcher.RunOnce(20);
        }
        return !window.queue.empty();
    }

    StandInServer server;
    QueuedMessageWindow window;
    SOCKET s = INVALID_SOCKET;
};

// A notification is posted once and armed again by recv. Reading two of the three bytes leaves
// "c", and that byte alone must bring a new message.
TEST_F(Notifications, ReadableDataPostsOneMessageUntilTheNextReceive) {
    ServerSends("abc");
    ASSERT_TRUE(WaitForNotification());
    ASSERT_EQ(window.queue.size(), 1u);
    EXPECT_EQ(window.queue[0].message, kMessage);
    EXPECT_EQ(window.queue[0].wParam, static_cast<uintptr_t>(s));
    EXPECT_EQ(WSAGETSELECTEVENT(window.queue[0].lParam), FD_READ);
    EXPECT_EQ(WSAGETSELECTERROR(window.queue[0].lParam), 0);

    // The data is still there, but nothing more is posted before a receive.
    for (int turn = 0; turn < 5; ++turn) {
        sockets.watcher.RunOnce(10);
    }
    EXPECT_EQ(window.queue.size(), 1u);

    char buffer[2];
    EXPECT_EQ(layer.recv(s, buffer, sizeof buffer, 0), 2);
    window.queue.clear();
    ASSERT_TRUE(WaitForNotification()) << "one byte is left to read";
    EXPECT_EQ(layer.recv(s, buffer, sizeof buffer, 0), 1);
}

// WSAAsyncSelect also makes the socket non-blocking: the recv in the tests above waits for data,
// this one returns at once.
TEST_F(Notifications, NothingToReadIsWouldBlock) {
    char buffer[16];
    EXPECT_EQ(layer.recv(s, buffer, sizeof buffer, 0), SOCKET_ERROR);
    EXPECT_EQ(layer.WSAGetLastError(), WSAEWOULDBLOCK);
    EXPECT_FALSE(sockets.watcher.RunOnce(20));
    EXPECT_TRUE(window.queue.empty());
}

// The close comes as FD_READ with no event of its own, so the window learns of it from a recv that
// returns 0.
TEST_F(Notifications, ThePeersCloseIsAReadEvent) {
    ServerSends("", Afterwards::kClose);
    ASSERT_TRUE(WaitForNotification());
    EXPECT_EQ(WSAGETSELECTEVENT(window.queue[0].lParam), FD_READ);
    char buffer[16];
    EXPECT_EQ(layer.recv(s, buffer, sizeof buffer, 0), 0);
}

TEST_F(Notifications, ClosedSocketsAreForgotten) {
    EXPECT_TRUE(sockets.watcher.IsWatching(s));
    layer.closesocket(s);
    EXPECT_FALSE(sockets.watcher.IsWatching(s));
    // Keeps TearDown from closing the number a second time.
    s = INVALID_SOCKET;
}

TEST_F(Notifications, NoEventsStopsTheNotifications) {
    ASSERT_EQ(layer.WSAAsyncSelect(s, window, kMessage, 0), 0);
    EXPECT_FALSE(sockets.watcher.IsWatching(s));
    ServerSends("abc");
    // Once the server has the line it goes on to answer, so the 50 ms turn below runs with data on
    // its way and must still post nothing.
    ASSERT_TRUE(server.WaitForReceived(3));
    EXPECT_FALSE(sockets.watcher.RunOnce(50));
    EXPECT_TRUE(window.queue.empty());
}

// A mask that holds FD_READ together with another event is refused whole, not cut down to its read
// part.
TEST_F(Notifications, OnlyTheReadEventCanBeAskedFor) {
    constexpr long kWrite = 2, kConnect = 16, kClose = 32;
    for (long events : {kWrite, kConnect, kClose, FD_READ | kClose}) {
        EXPECT_EQ(layer.WSAAsyncSelect(s, window, kMessage, events), SOCKET_ERROR) << events;
        EXPECT_EQ(layer.WSAGetLastError(), WSAEINVAL);
    }
}

// The layer is started and the socket and window are good, so the missing watcher is the one
// reason left for WSAEINVAL.
TEST_F(Notifications, NeedAWatcher) {
    SocketsLayer withoutWatcher(nullptr);
    WSADATA data;
    ASSERT_EQ(withoutWatcher.WSAStartup(0x0101, &data), 0);
    EXPECT_EQ(withoutWatcher.WSAAsyncSelect(s, window, kMessage, FD_READ), SOCKET_ERROR);
    EXPECT_EQ(withoutWatcher.WSAGetLastError(), WSAEINVAL);
    withoutWatcher.WSACleanup();
}

}  // namespace
}  // namespace wsock
