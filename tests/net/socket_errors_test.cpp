// The error texts of the sockets layer's codes and the report that ConnectToHost writes with
// them, byte for byte; and the C library's texts that the connection's own lines use.

#include "net/socket_errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>

#include "net/library_error_text.h"
#include "net/wsock.h"
#include "tests/support/recording_host.h"

namespace lexidor {
namespace {

struct CodeText {
    int code;
    const char* text;
};

// Every entry of the table, as the user reads it: the codes as numbers, the texts as written.
constexpr CodeText kTable[] = {
    {10004, "The blocking call was cancelled"},
    {10014, "The namelen argument is incorrect"},
    {10022, "The socket is not already bound to an address"},
    {10024, "No more file descriptors are available"},
    {10035, "The socket is marked as non-blocking - operation would block"},
    {10036, "Blocking operation is in progress"},
    {10038, "The descriptor is not a socket"},
    {10039, "A destination address is required"},
    {10041, "The specified protocol is the wrong type for this socket"},
    {10043, "The specified protocol is not supported"},
    {10044, "The specified socket type is not supported in this address family"},
    {10047, "Specified address family not supported"},
    {10048, "The specified address is already in use"},
    {10049, "The specified address is not available to local machine"},
    {10050, "Network subsystem has failed"},
    {10051, "The network cannot be reached from this host at this time"},
    {10054, "The virtual circuit was reset by the remote side"},
    {10055, "No buffer space is available.  The socket cannot be created"},
    {10056, "The socket is already connected"},
    {10060, "Attempt to connect timed out"},
    {10061, "The attempt to connect was refused"},
    {10093, "A successful WSAStartup() was not called"},
};

TEST(SocketErrorText, EveryCodeOfTheTable) {
    for (const CodeText& entry : kTable) {
        EXPECT_STREQ(SocketErrorText(entry.code), entry.text) << entry.code;
    }
}

TEST(SocketErrorText, CodesOutsideTheTableAreUnknown) {
    // Neighbours of table entries, codes the layer itself gives (resolver failures, connection
    // aborts), and values far off either end.
    for (int code : {0, -1, 1, 10000, 10003, 10005, 10013, 10037, 10040, 10042, 10053, 10057, 10062,
                     10092, 10094, 11001, 11004, 65535, -10061}) {
        EXPECT_STREQ(SocketErrorText(code), "unknown error") << code;
    }
}

// Only the 22 codes above have a text: an entry under a wrong number, or one too many, shows
// here as a code of its own, whichever 16-bit value it has.
TEST(SocketErrorText, NoOtherSixteenBitCodeHasAText) {
    std::set<int> known;
    for (const CodeText& entry : kTable) {
        known.insert(entry.code);
    }
    for (int code = -32768; code <= 65535; ++code) {
        if (!known.contains(code)) {
            ASSERT_STREQ(SocketErrorText(code), "unknown error") << code;
        }
    }
}

std::string ReportFor(int code, const char* message) {
    RecordingHost host;
    ReportSocketError(host, message, code);
    return host.transcript;
}

TEST(ReportSocketError, MessageCodeAndTextOnTheirLines) {
    EXPECT_EQ(ReportFor(10024, "Lexidor: could not get socket"),
              "\r\nLexidor: could not get socket (10024)\r\n"
              "No more file descriptors are available\r\n");
}

TEST(ReportSocketError, EmptyMessageLeavesTheBlankBeforeTheCode) {
    EXPECT_EQ(ReportFor(10061, ""), "\r\n (10061)\r\nThe attempt to connect was refused\r\n");
}

TEST(ReportSocketError, UnknownCodesAreWrittenWithTheirNumber) {
    EXPECT_EQ(ReportFor(11001, "Lexidor: nowhere: unknown host"),
              "\r\nLexidor: nowhere: unknown host (11001)\r\nunknown error\r\n");
    EXPECT_EQ(ReportFor(0, "x"), "\r\nx (0)\r\nunknown error\r\n");
    EXPECT_EQ(ReportFor(-5, "x"), "\r\nx (-5)\r\nunknown error\r\n");
}

TEST(ReportSocketError, MessageIsTextNotAFormat) {
    EXPECT_EQ(ReportFor(10060, "Lexidor: %s%d%n: unknown host"),
              "\r\nLexidor: %s%d%n: unknown host (10060)\r\nAttempt to connect timed out\r\n");
}

TEST(ReportSocketError, ComesAsThreePieces) {
    RecordingHost host;
    ReportSocketError(host, "m", 10061);
    EXPECT_EQ(host.pieces, (std::vector<std::string>{"\r\n", "m (10061)\r\n",
                                                     "The attempt to connect was refused\r\n"}));
}

TEST(LibraryErrorText, TheLibrarysOwnText) {
    EXPECT_STREQ(LibraryErrorText(ECONNREFUSED), "Connection refused");
    EXPECT_STREQ(LibraryErrorText(EPIPE), "Broken pipe");
}

TEST(LibraryErrorText, NumbersWithoutATextAreUnknown) {
    for (int number : {-1, 5000, 1 << 20}) {
        EXPECT_STREQ(LibraryErrorText(number), "unknown error") << number;
    }
}

}  // namespace
}  // namespace lexidor
