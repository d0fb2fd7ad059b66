// The service in this process, so that the test can see which loop serves each connection.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "server/databases/current_databases.h"
#include "server/databases/databases.h"
#include "server/loop/service_listener.h"
#include "server/process/options.h"
#include "server/process/service.h"
#include "tests/server/service_fixture.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/tiny_dictionary.h"

namespace websterd {
namespace {

using lexidor::test_support::DataFormat;
using lexidor::test_support::ScratchFolder;
using lexidor::test_support::WriteTinyDictionary;
using test_support::CountMarks;
using test_support::TestClient;

// Sets both the number of listeners opened and the number of per-loop counts expected. The totals
// in the test are multiples of it, so an even spread is a whole number per loop: 5 * 4 = 20
// connections make 5 on each.
constexpr unsigned kLoops = 4;

class ServiceSpreadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string base = WriteTinyDictionary(folder_.Path(), "tiny",
                                                     {{"apple", "A fruit.\n"}}, DataFormat::kPlain)
                                     .string();
        std::string error;
        std::unique_ptr<const Databases> loaded = Databases::Load({{"tiny", base}}, error);
        ASSERT_NE(loaded, nullptr) << error;
        databases_ = std::make_unique<CurrentDatabases>(std::move(loaded));
        Listeners listeners;
        // Port 0 lets the system pick a free port, so the real one has to be read back from the
        // address that was bound.
        ASSERT_TRUE(ListenOn("127.0.0.1", 0, kLoops, listeners, error)) << error;
        const std::string address = listeners.addresses.front();
        port_ = static_cast<uint16_t>(std::stoi(address.substr(address.rfind(':') + 1)));
        ServiceOptions options;
        options.maxConnectionsPerPeer = 100;
        service_ = Service::Create(options, std::move(listeners), Listeners(), *databases_, error);
        ASSERT_NE(service_, nullptr) << error;
        service_->Start();
    }

    // Polls the sum over all loops, since the server notices a closed socket some time after the
    // client closes it. Gives false once kWaitLimit has passed without a match.
    bool ConnectionCountBecomes(unsigned count) const {
        const auto giveUp = std::chrono::steady_clock::now() + test_support::kWaitLimit;
        while (std::chrono::steady_clock::now() < giveUp) {
            const std::vector<unsigned> counts = service_->ConnectionsPerLoop();
            if (std::accumulate(counts.begin(), counts.end(), 0u) == count) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // Members are destroyed in reverse order, so the service goes before the databases it was
    // created over, and those before the folder with their files.
    ScratchFolder folder_;
    std::unique_ptr<CurrentDatabases> databases_;
    std::unique_ptr<Service> service_;
    uint16_t port_ = 0;
};

// Whichever loop accepts a connection, it goes to the loop that serves the fewest.
TEST_F(ServiceSpreadTest, ConnectionsAreSpreadEvenlyOverTheLoops) {
    std::vector<std::unique_ptr<TestClient>> clients;
    for (unsigned i = 0; i < 5 * kLoops; ++i) {
        clients.push_back(std::make_unique<TestClient>(port_));
        ASSERT_TRUE(clients.back()->Connected());
        // Answered, so taken in by the loop that serves it, before the next one connects.
        ASSERT_TRUE(clients.back()->Send("DEFINE apple\r\n"));
        ASSERT_EQ(CountMarks(clients.back()->ReadReplies(1)), 1u);
    }
    EXPECT_EQ(service_->ConnectionsPerLoop(), std::vector<unsigned>(kLoops, 5));

    // Those that close leave room that the next ones fill.
    for (unsigned i = 0; i < kLoops; ++i) {
        clients[i]->Close();
    }
    // Without this wait, new clients could be placed while the closed ones still count. The 16
    // left have room for exactly four more at five a loop, whichever loops lost theirs.
    ASSERT_TRUE(ConnectionCountBecomes(4 * kLoops));
    for (unsigned i = 0; i < kLoops; ++i) {
        clients.push_back(std::make_unique<TestClient>(port_));
        ASSERT_TRUE(clients.back()->Send("DEFINE apple\r\n"));
        ASSERT_EQ(CountMarks(clients.back()->ReadReplies(1)), 1u);
    }
    EXPECT_EQ(service_->ConnectionsPerLoop(), std::vector<unsigned>(kLoops, 5));
}

}  // namespace
}  // namespace websterd
