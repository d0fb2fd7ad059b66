/*
 * Reads files through POSIX descriptors: a file is opened and measured with fstat, then read at
 * explicit offsets, so the descriptor's own position is neither used nor moved. Failure shows as
 * an invalid descriptor or false.
 */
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
        // A signal came before any byte was read; the same range is asked for again.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Zero means end of file, so a range reaching past it fails.
        if (got <= 0) {
            return false;
        }
        done += static_cast<size_t>(got);
    }
    return true;
}

base::FileDescriptor OpenForReading(const std::string& path, uint64_t& size, std::string& error) {
    base::FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    if (!file.Valid() || fstat(file.Get(), &status) != 0) {
        error = path + ": " + std::strerror(errno);
        return {};
    }
    size = static_cast<uint64_t>(status.st_size);
    return file;
}

bool ReadWholeFile(const std::string& path, std::string& contents, std::string& error) {
    uint64_t size = 0;
    const base::FileDescriptor file = OpenForReading(path, size, error);
    if (!file.Valid()) {
        return false;
    }
    contents.resize(static_cast<size_t>(size));
    // End of file sets no errno; cleared here, it leads to the "shorter than expected" text.
    errno = 0;
    const bool read = ReadAt(file.Get(), 0, contents.size(), contents.data());
    if (!read) {
        error = path + ": " + (errno != 0 ? std::strerror(errno) : "shorter than expected");
    }
    return read;
}

}  // namespace websterd
