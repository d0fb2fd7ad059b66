// The variables of socket activation that hand nothing to this process, or cannot be read.
// The sockets themselves are handed over to a real websterd in service_activation_test.cpp.

#include "server/process/socket_activation.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace websterd {
namespace {

// The environment is shared by the whole process, so variables left set would reach the tests that
// run later.
class ActivationVariables : public ::testing::Test {
  protected:
    void TearDown() override {
        ::unsetenv("LISTEN_PID");
        ::unsetenv("LISTEN_FDS");
    }
};

TEST_F(ActivationVariables, NothingIsTakenUnlessBothNameThisProcess) {
    struct Case {
        const char* name;
        const char* pid;  // "self" for this process
        const char* fds;
    };
    // Process 1 is init, never this test, so that row has a readable count meant for someone else.
    // A null leaves the variable unset, which is not the same as setting it to "".
    const Case cases[] = {
        {"neither set", nullptr, nullptr}, {"no count", "self", nullptr},
        {"no process", nullptr, "1"},      {"another process", "1", "1"},
        {"no sockets", "self", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::unsetenv("LISTEN_PID");
        ::unsetenv("LISTEN_FDS");
        const std::string self = std::to_string(::getpid());
        // The null check must come first: building a std::string from a null pointer is undefined.
        if (c.pid != nullptr) {
            ::setenv("LISTEN_PID", std::string(c.pid) == "self" ? self.c_str() : c.pid, 1);
        }
        if (c.fds != nullptr) {
            ::setenv("LISTEN_FDS", c.fds, 1);
        }
        Listeners listeners;
        Listeners dictListeners;
        std::string error;
        EXPECT_EQ(TakeActivatedListeners(2, listeners, dictListeners, error), Activation::kNone);
        EXPECT_TRUE(listeners.sockets.empty());
        // Having nothing handed over is an ordinary start, not a failure, so no message is left.
        EXPECT_EQ(error, "");
    }
}

TEST_F(ActivationVariables, MalformedVariablesAreSaid) {
    const std::string self = std::to_string(::getpid());
    // The empty string counts as malformed, whereas an unset variable gives kNone. The last value
    // is beyond 64 bits and must be refused, not wrapped or clamped.
    for (const char* fds : {"two", "-1", "1x", "", "99999999999999999999"}) {
        SCOPED_TRACE(fds);
        ::setenv("LISTEN_PID", self.c_str(), 1);
        ::setenv("LISTEN_FDS", fds, 1);
        Listeners listeners;
        Listeners dictListeners;
        std::string error;
        EXPECT_EQ(TakeActivatedListeners(1, listeners, dictListeners, error), Activation::kFailed);
        // Both variables are quoted exactly as they were set.
        EXPECT_EQ(error,
                  "cannot read the sockets handed over: LISTEN_PID=" + self + " LISTEN_FDS=" + fds);
    }
}

}  // namespace
}  // namespace websterd
