#include "server/file_reading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace websterd {

bool ReadAt(int fd, uint64_t offset, size_t length, char* into) {
    size_t done = 0;
    while (done < length) {
        const ssize_t got =
            pread(fd, into + done, length - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        done += static_cast<size_t>(got);
    }
    return true;
}

int OpenForReading(const std::string& path, uint64_t& size, std::string& error) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (fd < 0 || fstat(fd, &status) != 0) {
        error = path + ": " + std::strerror(errno);
        if (fd >= 0) {
            close(fd);
        }
        return -1;
    }
    size = static_cast<uint64_t>(status.st_size);
    return fd;
}

bool ReadWholeFile(const std::string& path, std::string& contents, std::string& error) {
    uint64_t size = 0;
    const int fd = OpenForReading(path, size, error);
    if (fd < 0) {
        return false;
    }
    contents.resize(static_cast<size_t>(size));
    errno = 0;
    const bool read = ReadAt(fd, 0, contents.size(), contents.data());
    if (!read) {
        error = path + ": " + (errno != 0 ? std::strerror(errno) : "shorter than expected");
    }
    close(fd);
    return read;
}

}  // namespace websterd
