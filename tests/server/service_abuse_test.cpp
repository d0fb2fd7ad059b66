// websterd under abuse: each attack is made over real sockets, and then a well-behaved client
// must still be answered in time and a stop signal must still end the server.

#include <signal.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/server/service_server.h"

namespace websterd::testing {
namespace {

// Opens count connections at once and closes them again; each close is one log line.
void OpenAndClose(uint16_t port, int count) {
    std::vector<std::unique_ptr<TestClient>> clients;
    for (int i = 0; i < count; ++i) {
        clients.push_back(std::make_unique<TestClient>(port));
        ASSERT_TRUE(clients.back()->Connected());
    }
}

std::string Repeated(const std::string& text, int count) {
    std::string copies;
    for (int i = 0; i < count; ++i) {
        copies += text;
    }
    return copies;
}

TEST_F(ServiceTest, StderrThatNobodyReadsStopsNeitherAnswersNorTheStop) {
    StartServer({}, StderrReading::kNeverRead);
    // Some 1,500 log lines of about 100 bytes: far more than a pipe holds.
    for (int round = 0; round < 3; ++round) {
        OpenAndClose(port_, 500);
    }
    TestClient client(port_);
    ASSERT_TRUE(client.Send(Repeated("DEFINE pear\r\n", 1000)));
    EXPECT_EQ(client.ReadReplies(1000), Repeated(ExpectedReplies({"DEFINE pear"}), 1000));
    server_->Signal(SIGTERM);
    EXPECT_EQ(server_->WaitForExit(), 0);
}

}  // namespace
}  // namespace websterd::testing
