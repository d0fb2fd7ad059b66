#pragma once

// A websterd under test: a tiny dictionary written for the test, the real executable started
// on a free loopback port over it, and the replies the request handler itself gives, as the
// measure of what must arrive over the socket unchanged.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "server/databases/databases.h"
#include "server/webster/webster_session.h"
#include "tests/server/service_fixture.h"
#include "tests/support/scratch_folder.h"

namespace websterd::test_support {

// The request handler itself, as the measure of what a connection must receive.
class ReferenceSession {
  public:
    explicit ReferenceSession(const Databases& databases) : session_(databases) {}
    std::string Reply(const std::string& request) {
        std::string reply;
        session_.HandleLine(request, reply);
        return reply;
    }

  private:
    WebsterSession session_;
};

class ServiceTest : public ::testing::Test {
  protected:
    // Writes the dictionary; each test starts websterd itself, with the options it needs.
    void SetUp() override;

    // Starts websterd over the tiny dictionary with the given options added, and waits until
    // it listens.
    void StartServer(const std::vector<std::string>& options = {},
                     StderrReading stderrReading = StderrReading::kCollected);

    // The reply bytes, marks included, that one fresh session gives to these request lines.
    std::string ExpectedReplies(const std::vector<std::string>& requests) const;

    lexidor::test_support::ScratchFolder directory_;
    std::string dictionaryBase_;
    std::unique_ptr<Databases> databases_;
    std::unique_ptr<WebsterdProcess> server_;
    uint16_t port_ = 0;
};

}  // namespace websterd::test_support
