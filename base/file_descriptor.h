#pragma once

// FileDescriptor: the one owner of a POSIX file descriptor (a file, a socket, an epoll or event
// descriptor), closing it when the owner goes. It is moved, never copied, so a descriptor has
// exactly one owner at a time. It does not read, write or wait on the descriptor; callers use
// Get() for that.

#include <unistd.h>

#include <utility>

namespace base {

class FileDescriptor {
  public:
    FileDescriptor() = default;
    // Takes over fd; a negative fd (what a failed open or socket call returns) owns nothing.
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            Reset(std::exchange(other.fd_, -1));
        }
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { Reset(); }

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }

    // Closes the descriptor held, if any, and takes over fd instead.
    void Reset(int fd = -1) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }

    // Closes now and says whether the close succeeded: a file system may report a failed write
    // only there. Owns nothing afterwards, whatever the result.
    bool Close() { return ::close(std::exchange(fd_, -1)) == 0; }

  private:
    int fd_ = -1;
};

}  // namespace base
