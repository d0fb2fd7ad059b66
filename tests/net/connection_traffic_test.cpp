// An open connection at work: the server's close and reset, a fatal server error with more
// lines behind it in the same receive, a failed send, notifications with an error code or
// without data, and the closes asked for by the program.
//
// The send failure is made with the system's shutdown(), so this file uses the system's socket
// header and not the sockets layer's.

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <cerrno>
#include <string>
#include <vector>

#include "tests/net/net_fixture.h"
#include "tests/support/stand_in_server.h"

namespace lexidor::test_support {
namespace {

// The read event's number in a notification (FD_READ); this file does without the sockets
// layer's header.
constexpr uint16_t kReadEvent = 1;

class Traffic : public ::testing::Test {
  protected:
    void SetUp() override {
        client.settings.WriteServers({{kLoopback, std::to_string(server.Port())}});
    }

    // Opens the connection; the transcript then holds only what follows.
    void Connect() {
        client.connection.OpenServer();
        ASSERT_NE(client.connection.serverSocket(), -1);
        ForgetWhatWasWritten();
    }
    void ForgetWhatWasWritten() {
        client.host.events.clear();
        client.host.transcript.clear();
    }
    // Sends a request line that the server answers with bytes.
    void Request(const char* line, Answer answer) {
        server.AnswerNextLine(std::move(answer));
        ASSERT_EQ(client.connection.SendRequest(line), 1);
    }
    // Turns the loop until a notification is queued, without handing it on.
    bool WaitForNotification() {
        for (int turn = 0; turn < 250 && client.window.queue.empty(); ++turn) {
            client.sockets.watcher.RunOnce(20);
        }
        return !client.window.queue.empty();
    }
    bool Closed() const { return client.connection.serverSocket() == -1; }

    Client client;
    StandInServer server;
};

TEST_F(Traffic, ServerClosingMidLineKeepsTheUnfinishedLineForTheNextConnection) {
    Connect();
    Request("DEFINE cat\r\n",
            Answer{"DEFINITION 0\r\nfirst line\r\nunfini", Delivery::kWhole, Afterwards::kClose});
    ASSERT_TRUE(client.PumpUntil([&] { return Closed(); }));
    EXPECT_EQ(MaskCloseErrorTexts(client.host.transcript),
              std::string("first line\r\n") + kMaskedCloseLines);
    EXPECT_EQ(client.host.statusText, "Webster Server Error:");
    EXPECT_EQ(std::string(client.core.reader.pendingData(), client.core.reader.pendingLength()),
              "unfini");

    // The next request opens a new connection; the held bytes come before its first bytes.
    ForgetWhatWasWritten();
    server.AnswerNextLine(Answer{"shed line\r\n\x80"});
    EXPECT_EQ(client.connection.SendRequest("DEFINE dog\r\n"), 1);
    ASSERT_TRUE(
        client.PumpUntil([&] { return client.core.interpreter.responseState() == RS_HEADER; }));
    EXPECT_EQ(client.host.transcript,
              TryingLine(server.Port()) + ConnectedLine() + "unfinished line\r\n");
    EXPECT_EQ(server.Received(), "DEFINE cat\r\nDEFINE dog\r\n");
    EXPECT_EQ(server.Accepted(), 2);
}

TEST_F(Traffic, FatalErrorClosesAndTheLinesBehindItAreStillInterpreted) {
    Connect();
    Request("DEFINE cat\r\n", Answer{"ERROR FATAL going down\r\n\x80MATCHS 0\r\n\x80"});
    ASSERT_TRUE(client.PumpUntil([&] { return client.host.statusText == "No matching words!"; }));
    EXPECT_TRUE(Closed());
    EXPECT_TRUE(server.WaitForClosed(1));

    std::vector<HostEvent> changes = client.host.Changes();
    ASSERT_GE(changes.size(), 6u);
    ASSERT_TRUE(changes[6].text.starts_with("Webster server error: "));
    changes[6].text = "Webster server error: *\r\n";
    const HostEvent beep{HostEventKind::kAlertBeep, ""};
    EXPECT_EQ(changes, (std::vector<HostEvent>{
                           beep,
                           beep,
                           beep,
                           beep,
                           {HostEventKind::kAppendText, "ERROR FATAL going down\r\n"},
                           {HostEventKind::kSetStatusText, "Webster Server Error:"},
                           {HostEventKind::kAppendText, "Webster server error: *\r\n"},
                           {HostEventKind::kAppendText, "Webster server connection closed.\r\n"},
                           {HostEventKind::kResetWordList, ""},
                           beep,
                           {HostEventKind::kSetStatusText, "No matching words!"},
                           {HostEventKind::kResetWordList, ""},
                       }));
}

TEST_F(Traffic, SecondFatalErrorInTheSameReceiveClosesAgainWithoutASocket) {
    Connect();
    Request("DEFINE cat\r\n", Answer{"ERROR FATAL one\r\n\x80"
                                     "ERROR FATAL two\r\n\x80"});
    ASSERT_TRUE(client.PumpUntil([&] {
        return client.host.transcript.ends_with("Webster server connection closed.\r\n") &&
               client.host.transcript.find("ERROR FATAL two") != std::string::npos;
    }));
    EXPECT_EQ(MaskCloseErrorTexts(client.host.transcript),
              std::string("ERROR FATAL one\r\n") + kMaskedCloseLines + "ERROR FATAL two\r\n" +
                  kMaskedCloseLines);
    EXPECT_TRUE(Closed());
    EXPECT_EQ(client.host.beepCount, 8);
}

TEST_F(Traffic, ResetByTheServerEndsTheConnectionLikeAClose) {
    Connect();
    Request("DEFINE cat\r\n", Answer{"", Delivery::kWhole, Afterwards::kReset});
    ASSERT_TRUE(client.PumpUntil([&] { return Closed(); }));
    // The failed receive is not taken for data, and its error is the one the close reports.
    EXPECT_EQ(client.host.transcript, CloseLines(ECONNRESET));
    EXPECT_EQ(client.core.reader.pendingLength(), 0);
}

TEST_F(Traffic, ReadNotificationWithNothingToReadChangesNothing) {
    Connect();
    client.connection.OnSocketEvent(0, SelectParam(kReadEvent, 0));
    EXPECT_EQ(client.host.Changes(), std::vector<HostEvent>{});
    EXPECT_FALSE(Closed());
}

TEST_F(Traffic, NotificationWithAnErrorCodeWritesOnlyTheSelectErrorLine) {
    Connect();
    Request("DEFINE cat\r\n", Answer{"MATCHS 0\r\n\x80"});
    ASSERT_TRUE(WaitForNotification());
    const PostedMessage posted = client.window.queue.front();
    client.window.queue.pop_front();

    for (const uint16_t event : {kReadEvent, uint16_t{0}, uint16_t{32}}) {
        client.connection.OnSocketEvent(posted.wParam, SelectParam(event, 10053));
    }
    EXPECT_EQ(client.host.transcript,
              "\r\nError: select error (10053)\r\n"
              "\r\nError: select error (10053)\r\n"
              "\r\nError: select error (10053)\r\n");
    EXPECT_EQ(client.host.statusText, "Lexidor Ver. 0.8");
    EXPECT_EQ(client.core.reader.pendingLength(), 0) << "no data is read for it";
    EXPECT_FALSE(Closed());

    client.connection.OnSocketEvent(posted.wParam, posted.lParam);
    EXPECT_EQ(client.host.statusText, "No matching words!");
}

TEST_F(Traffic, SelectErrorCodesAreWrittenAsSigned16BitWords) {
    Connect();
    client.connection.OnSocketEvent(0, SelectParam(kReadEvent, 65535));
    EXPECT_EQ(client.host.transcript, "\r\nError: select error (65535)\r\n");
}

TEST_F(Traffic, ReadNotificationWithoutAConnectionOpensOne) {
    client.connection.OnSocketEvent(0, SelectParam(kReadEvent, 0));
    EXPECT_FALSE(Closed());
    EXPECT_EQ(client.host.transcript, TryingLine(server.Port()) + ConnectedLine());
}

TEST_F(Traffic, ReadNotificationWithoutAnyServerReadsNothing) {
    client.settings.Write("");
    client.connection.OnSocketEvent(0, SelectParam(kReadEvent, 0));
    EXPECT_TRUE(Closed());
    EXPECT_EQ(client.host.transcript, NoHostBlock());
}

TEST_F(Traffic, OtherEventsAreNotLookedAt) {
    // Only the read event is ever asked for; a connect or close event, were one to come,
    // neither reads nor changes the connection.
    Connect();
    const wsock::SOCKET open = client.connection.serverSocket();
    for (const uint16_t event : {uint16_t{16}, uint16_t{32}, uint16_t{2}}) {
        client.connection.OnSocketEvent(12345, SelectParam(event, 0));
    }
    EXPECT_EQ(client.connection.serverSocket(), open);
    EXPECT_EQ(client.host.Changes(), std::vector<HostEvent>{});
}

TEST_F(Traffic, FailedSendLeavesTheConnectionOpenForTheNextRequest) {
    Connect();
    const wsock::SOCKET open = client.connection.serverSocket();
    ASSERT_EQ(::shutdown(open, SHUT_WR), 0);
    EXPECT_EQ(client.connection.SendRequest("DEFINE cat\r\n"), 0);
    EXPECT_EQ(client.host.transcript, "Error sending to webster server: Broken pipe\r\n");
    EXPECT_EQ(client.host.Changes().size(), 1u) << "no status text, no close";
    EXPECT_EQ(client.connection.serverSocket(), open);

    // The next request goes to the same socket: no new search.
    EXPECT_EQ(client.connection.SendRequest("DEFINE dog\r\n"), 0);
    EXPECT_EQ(client.host.transcript,
              "Error sending to webster server: Broken pipe\r\n"
              "Error sending to webster server: Broken pipe\r\n");
    EXPECT_EQ(client.connection.serverSocket(), open);
}

TEST_F(Traffic, SendWithoutAnyServerDropsTheRequest) {
    client.settings.Write("[Lexidor]\nnServers=0\n");
    EXPECT_EQ(client.connection.SendRequest("DEFINE cat\r\n"), 0);
    EXPECT_EQ(client.host.transcript, NoHostBlock());
    EXPECT_EQ(server.Accepted(), 0);
}

TEST_F(Traffic, CloseServerWithoutAConnectionStillWritesItsLines) {
    client.connection.CloseServer();
    client.connection.CloseServer();
    EXPECT_EQ(MaskCloseErrorTexts(client.host.transcript),
              std::string(kMaskedCloseLines) + kMaskedCloseLines);
    EXPECT_EQ(client.host.statusText, "Webster Server Error:");
}

TEST_F(Traffic, CloseServerReportsTheCurrentErrno) {
    Connect();
    errno = ETIMEDOUT;
    client.connection.CloseServer();
    EXPECT_EQ(client.host.transcript, CloseLines(ETIMEDOUT));
    EXPECT_TRUE(Closed());
    EXPECT_FALSE(client.sockets.watcher.IsWatching(0));
    EXPECT_TRUE(server.WaitForClosed(1));
}

TEST_F(Traffic, CloseServerWithAnErrnoWithoutText) {
    errno = 5000;
    client.connection.CloseServer();
    EXPECT_EQ(client.host.transcript,
              "Webster server error: unknown error\r\nWebster server connection closed.\r\n");
}

TEST_F(Traffic, DisconnectWritesNothing) {
    Connect();
    const wsock::SOCKET open = client.connection.serverSocket();
    client.connection.DisconnectServer();
    EXPECT_TRUE(Closed());
    EXPECT_FALSE(client.sockets.watcher.IsWatching(open));
    client.connection.DisconnectServer();
    EXPECT_EQ(client.host.Changes(), std::vector<HostEvent>{});
    EXPECT_TRUE(server.WaitForClosed(1));
}

// Each client has a sockets layer of its own: one that is made and destroyed beside another
// takes nothing of the other's with it, so the other's next connection still hears its replies.
TEST(TwoClients, DestroyingOneLeavesTheOtherItsReadNotifications) {
    StandInServer server;
    Client first;
    first.settings.WriteServers({{kLoopback, std::to_string(server.Port())}});
    {
        Client second;
        second.settings.WriteServers({{kLoopback, std::to_string(server.Port())}});
        second.connection.OpenServer();
        ASSERT_NE(second.connection.serverSocket(), -1);
    }

    first.connection.OpenServer();
    ASSERT_NE(first.connection.serverSocket(), -1);
    server.AnswerNextLine(Answer{"DEFINITION 0\r\nheard\r\n\x80"});
    ASSERT_EQ(first.connection.SendRequest("DEFINE cat\r\n"), 1);
    EXPECT_TRUE(first.PumpUntilTranscriptEndsWith("heard\r\n"));
}

}  // namespace
}  // namespace lexidor::test_support
