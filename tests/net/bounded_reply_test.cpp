// What a server can make the client hold: a reply without end is cut off at the bound on one
// reply's lines, reported in one transcript line and closed like a fatal server error, and the
// next request connects afresh.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/net/net_fixture.h"
#include "tests/support/hostile_server.h"

namespace lexidor::test_support {
namespace {

TEST(BoundedReply, EndlessReplyIsCutOffAtItsBoundClosedAndTheNextRequestReconnects) {
    StreamingServer server;
    Client client;
    client.settings.WriteServers({{kLoopback, std::to_string(server.Port())}});
    ASSERT_EQ(client.connection.SendRequest("DEFINE endless\r\n"), 1);
    ASSERT_TRUE(client.PumpUntil([&] { return client.connection.serverSocket() == -1; }));

    // The header and the text lines up to the bound are shown, then the report and the close.
    const auto& pieces = client.host.pieces;
    const auto streamed = std::count_if(pieces.begin(), pieces.end(), [](const std::string& p) {
        return p.starts_with("streamed line ");
    });
    EXPECT_EQ(streamed, ReplyBounds::kMaxLines - 1);
    EXPECT_TRUE(MaskCloseErrorTexts(client.host.transcript)
                    .ends_with("streamed line 99999" + std::string(51, '.') +
                               "\r\n"
                               "Webster server reply too long (over 100000 lines); the rest of it "
                               "was dropped.\r\n" +
                               kMaskedCloseLines));
    EXPECT_EQ(client.host.statusText, "Webster Server Error:");
    EXPECT_TRUE(server.WaitForClientGone(std::chrono::seconds(5)));

    client.host.transcript.clear();
    EXPECT_EQ(client.connection.SendRequest("DEFINE again\r\n"), 1);
    EXPECT_EQ(client.host.transcript, TryingLine(server.Port()) + ConnectedLine());
}

}  // namespace
}  // namespace lexidor::test_support
