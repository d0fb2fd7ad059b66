/*
 * Opens files and reads them by position, either one range at a time or whole. A whole read takes
 * the size once at opening, allocates for it, and has several readers fill separate stretches of
 * one buffer through one shared descriptor. Bytes added to the file later are not read.
 */
#include "server/databases/file_reading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "server/databases/thread_share.h"

namespace websterd {

bool ReadAt(int fd, uint64_t offset, size_t length, char* into) {
    size_t done = 0;
    while (done < length) {
        const ssize_t got =
            pread(fd, into + done, length - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Zero means the file ended early; pread leaves errno alone then, which is how
        // ReadWholeFile tells this from an error.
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

bool ReadWholeFile(const std::string& path, FileBytes& contents, std::string& error) {
    uint64_t size = 0;
    const base::FileDescriptor file = OpenForReading(path, size, error);
    if (!file.Valid()) {
        return false;
    }
    // Copying a dictionary's index out of the page cache took a few milliseconds of start-up
    // on one thread; in stretches of at least this size it is spread over a few.
    constexpr size_t kStretchBytes = 512 * 1024;
    constexpr size_t kMaxReaders = 4;
    contents.size = static_cast<size_t>(size);
    // At least one byte is allocated, so an empty file still gives a non-null buffer.
    contents.bytes.reset(new char[std::max<size_t>(contents.size, 1)]);
    const size_t readers = ThreadsFor(contents.size, kStretchBytes, kMaxReaders);
    const size_t stretch = contents.size / readers;
    std::vector<int> failures(readers);  // each reader's errno, or -1 for an early end of file
    const auto readStretch = [&](size_t reader) {
        const size_t start = reader * stretch;
        // The last reader also takes the division's remainder: 10 bytes among 3 readers make
        // stretches of 3, 3 and 4.
        const size_t length = reader + 1 == readers ? contents.size - start : stretch;
        // Cleared because a value left by an earlier call on this thread would pass for this
        // read's error.
        errno = 0;
        if (!ReadAt(file.Get(), start, length, contents.bytes.get() + start)) {
            failures[reader] = errno != 0 ? errno : -1;
        }
    };
    RunSideBySide(readers, readStretch);
    for (const int failure : failures) {
        if (failure != 0) {
            error = path + ": " + (failure > 0 ? std::strerror(failure) : "shorter than expected");
            return false;
        }
    }
    return true;
}

}  // namespace websterd
