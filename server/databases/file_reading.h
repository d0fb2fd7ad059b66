// Reading files whole or in pieces, through plain POSIX descriptors, with the retries that
// short reads and signals need. Nothing here knows what the bytes mean.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/file_descriptor.h"

namespace websterd {

// Opens path for reading and tells its size; a descriptor that is not valid, with the path and
// the reason in error, when it cannot be opened or its size is not known.
base::FileDescriptor OpenForReading(const std::string& path, uint64_t& size, std::string& error);

// Reads exactly length bytes at offset into into; false on an error or an early end of file.
// pread leaves the descriptor's position alone, so many threads may read one file at once.
bool ReadAt(int fd, uint64_t offset, size_t length, char* into);

// The bytes of a whole file, in a buffer that was not cleared before they were read into it.
struct FileBytes {
    std::unique_ptr<char[]> bytes;
    size_t size = 0;

    std::string_view View() const { return {bytes.get(), size}; }
};

// The whole file at path; false, with the path and the reason in error, when it cannot be read.
// A large file is read in stretches by several threads at once.
bool ReadWholeFile(const std::string& path, FileBytes& contents, std::string& error);

}  // namespace websterd
