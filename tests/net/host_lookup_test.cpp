// A host-name lookup whose resolver never answers: the attempt gives it up after the wait limit
// with the unknown-host report as "try again" (11002), the search goes on to the next entry, and
// the lookup's thread, let go only after the client is gone, touches nothing of it.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "tests/net/net_fixture.h"
#include "tests/support/stand_in_resolver.h"
#include "tests/support/stand_in_server.h"

namespace lexidor::test_support {
namespace {

// Short, so that the test does not sit out the program's 10 s; the bound is the same code.
constexpr std::chrono::milliseconds kWaitLimit{50};

const std::string kSilentHost = "silent.example";

std::unique_ptr<Client> ClientOver(UnansweringResolver& resolver) {
    return std::make_unique<Client>(kWaitLimit, wsock::Resolver{resolver.LookUpHost(), {}});
}

TEST(HostLookup, ALookupThatNeverAnswersIsAnUnknownHostToTryAgain) {
    UnansweringResolver resolver;
    std::unique_ptr<Client> client = ClientOver(resolver);
    EXPECT_EQ(client->connection.ConnectToHost(kSilentHost.c_str(), 2627, "webster"), -1);
    EXPECT_EQ(client->host.transcript,
              "\r\nLexidor: " + kSilentHost + ": unknown host (11002)\r\nunknown error\r\n");
    resolver.WaitUntilAsked();

    // The lookup ends only now, after the client and its sockets layer are gone.
    client.reset();
    resolver.LetGo();
    resolver.WaitUntilEveryLookupHasEnded();
}

TEST(HostLookup, TheSearchGoesOnToTheNextEntryAfterALookupGivenUp) {
    UnansweringResolver resolver;
    StandInServer server;
    std::unique_ptr<Client> client = ClientOver(resolver);
    client->settings.Write(
        "[Lexidor]\nnServers=2\nserver0=" + kSilentHost +
        "\nport0=2627\nserver1=127.0.0.1\nport1=" + std::to_string(server.Port()) + "\n");
    client->connection.OpenServer();
    EXPECT_NE(client->connection.serverSocket(), -1);
    EXPECT_EQ(client->host.transcript, "Trying webster server at address " + kSilentHost +
                                           ", port 2627 ...\r\n" + "\r\nLexidor: " + kSilentHost +
                                           ": unknown host (11002)\r\nunknown error\r\n" +
                                           "Problem with server host " + kSilentHost + "\r\n" +
                                           "webster server error: Connection timed out\r\n" +
                                           TryingLine(server.Port()) + ConnectedLine());

    client.reset();
    resolver.LetGo();
    resolver.WaitUntilEveryLookupHasEnded();
}

}  // namespace
}  // namespace lexidor::test_support
