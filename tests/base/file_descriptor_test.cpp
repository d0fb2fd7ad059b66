// The descriptor owner closes each descriptor exactly once, and only the one it owns.

#include "base/file_descriptor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <utility>

namespace base {
namespace {

bool IsOpen(int fd) {
    return fcntl(fd, F_GETFD) != -1;
}

// Both ends of a fresh pipe, each owned.
struct Pipe {
    Pipe() {
        int ends[2];
        EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0);
        read.Reset(ends[0]);
        write.Reset(ends[1]);
    }
    FileDescriptor read;
    FileDescriptor write;
};

TEST(FileDescriptor, ClosesWhenTheOwnerGoes) {
    int fd = -1;
    {
        Pipe pipe;
        fd = pipe.read.Get();
        ASSERT_TRUE(IsOpen(fd));
    }
    EXPECT_FALSE(IsOpen(fd));
}

TEST(FileDescriptor, OwnsNothingByDefaultOrForAFailedOpen) {
    EXPECT_FALSE(FileDescriptor().Valid());
    const FileDescriptor failed(open("/nonexistent/file", O_RDONLY | O_CLOEXEC));
    EXPECT_FALSE(failed.Valid());
    EXPECT_EQ(failed.Get(), -1);
}

// A move hands the descriptor over: the old owner's end must not close it.
TEST(FileDescriptor, MoveHandsOverWithoutClosing) {
    Pipe pipe;
    const int fd = pipe.read.Get();
    FileDescriptor taker;
    {
        FileDescriptor middle(std::move(pipe.read));
        EXPECT_FALSE(pipe.read.Valid());
        taker = std::move(middle);
        EXPECT_FALSE(middle.Valid());
    }
    EXPECT_EQ(taker.Get(), fd);
    EXPECT_TRUE(IsOpen(fd));
}

// Assigning over an owner closes what it held before; assigning it to itself keeps it.
TEST(FileDescriptor, AssignmentClosesTheOldDescriptor) {
    Pipe pipe;
    const int oldFd = pipe.read.Get();
    const int newFd = pipe.write.Get();
    pipe.read = std::move(pipe.write);
    EXPECT_FALSE(IsOpen(oldFd));
    EXPECT_EQ(pipe.read.Get(), newFd);
    FileDescriptor& same = pipe.read;
    pipe.read = std::move(same);
    EXPECT_EQ(pipe.read.Get(), newFd);
    EXPECT_TRUE(IsOpen(newFd));
}

TEST(FileDescriptor, ResetClosesTheOldAndTakesTheNew) {
    Pipe pipe;
    const int oldFd = pipe.read.Get();
    const int newFd = pipe.write.Get();
    FileDescriptor owner(std::exchange(pipe.read, {}));
    owner.Reset(dup(newFd));
    EXPECT_FALSE(IsOpen(oldFd));
    EXPECT_TRUE(owner.Valid());
    owner.Reset();
    EXPECT_FALSE(owner.Valid());
    EXPECT_TRUE(IsOpen(newFd));
}

// Close reports the result, and the owner closes nothing more afterwards, even when the number
// is reused by the next open.
TEST(FileDescriptor, CloseReportsAndLetsGo) {
    Pipe pipe;
    const int fd = pipe.read.Get();
    EXPECT_TRUE(pipe.read.Close());
    EXPECT_FALSE(pipe.read.Valid());
    EXPECT_FALSE(IsOpen(fd));
    const int reused = dup(pipe.write.Get());
    EXPECT_EQ(reused, fd);  // the lowest free number
    EXPECT_FALSE(pipe.read.Close());
    pipe.read.Reset();
    EXPECT_TRUE(IsOpen(reused));
    close(reused);
}

}  // namespace
}  // namespace base
