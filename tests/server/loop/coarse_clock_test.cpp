// The coarse clock is the steady clock read less finely: the loops compare the two freely.

#include "server/loop/coarse_clock.h"

#include <gtest/gtest.h>

#include <chrono>

namespace websterd {
namespace {

// A tick is a few milliseconds; a clock of another epoch would be off by the machine's uptime
// or more, and one read from the wrong field by seconds.
TEST(CoarseClockTest, LiesBehindTheSteadyClockByLessThanATenthOfASecond) {
    for (int i = 0; i < 1000; ++i) {
        const auto before = std::chrono::steady_clock::now();
        const auto coarse = CoarseNow();
        const auto after = std::chrono::steady_clock::now();
        ASSERT_LE(coarse, after);
        ASSERT_GE(coarse, before - std::chrono::milliseconds(100));
    }
}

}  // namespace
}  // namespace websterd
