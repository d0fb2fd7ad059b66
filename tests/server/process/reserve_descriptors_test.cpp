/*
 * Checks ReserveDescriptors against what the kernel itself reports: the size of the descriptor
 * table, the number of open descriptors and the soft RLIMIT_NOFILE. That limit belongs to the
 * whole process, so the fixture saves it before a test and puts it back afterwards. Each test
 * skips itself where the hard limit does not suit the numbers it uses.
 */
#include "server/process/reserve_descriptors.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace websterd {
namespace {

// The number of descriptor slots the kernel holds for this process ("FDSize").
rlim_t DescriptorTableSize() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("FDSize:")) {
            // "FDSize:" is seven characters long; stoul skips the blank before the number.
            return std::stoul(line.substr(7));
        }
    }
    return 0;
}

size_t OpenDescriptorCount() {
    size_t count = 0;
    // The listing's own descriptor, "." and ".." are counted too, the same surplus in each call,
    // so only the difference between two counts means anything.
    DIR* listing = ::opendir("/proc/self/fd");
    while (listing != nullptr && ::readdir(listing) != nullptr) {
        ++count;
    }
    if (listing != nullptr) {
        ::closedir(listing);
    }
    return count;
}

class ReserveDescriptorsTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before_), 0); }
    void TearDown() override { ::setrlimit(RLIMIT_NOFILE, &before_); }

    void SetSoftLimit(rlim_t soft) {
        // Starting from the saved pair leaves the hard limit alone: an unprivileged process that
        // lowered it could not raise it again, and TearDown would fail to restore it.
        rlimit limit = before_;
        limit.rlim_cur = soft;
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    }
    rlim_t SoftLimit() const {
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        return limit.rlim_cur;
    }

    rlimit before_{};
};

TEST_F(ReserveDescriptorsTest, TheTableIsGrownNowAndNoDescriptorIsLeftOpen) {
    const rlim_t wanted = DescriptorTableSize() * 4;
    if (before_.rlim_max < wanted) {
        GTEST_SKIP() << "the hard descriptor limit is below " << wanted;
    }
    const size_t open = OpenDescriptorCount();
    EXPECT_GE(ReserveDescriptors(wanted), wanted);
    EXPECT_GE(DescriptorTableSize(), wanted);
    EXPECT_EQ(OpenDescriptorCount(), open);
}

TEST_F(ReserveDescriptorsTest, TheSoftLimitIsRaisedAsFarAsTheHardLimitAllows) {
    // An infinite hard limit would leave nothing to be clamped to below, and adding 1000 to it
    // would wrap round.
    if (before_.rlim_max == RLIM_INFINITY || before_.rlim_max < 256) {
        GTEST_SKIP() << "needs a finite hard descriptor limit of at least 256";
    }
    SetSoftLimit(128);
    EXPECT_EQ(ReserveDescriptors(200), 200u);
    EXPECT_EQ(SoftLimit(), 200u);

    EXPECT_EQ(ReserveDescriptors(150), 200u) << "a limit above the room wanted is kept";
    EXPECT_EQ(SoftLimit(), 200u);

    EXPECT_EQ(ReserveDescriptors(before_.rlim_max + 1000), before_.rlim_max);
    EXPECT_EQ(SoftLimit(), before_.rlim_max);
}

}  // namespace
}  // namespace websterd
