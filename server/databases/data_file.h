// Random access to the definition text of a dictd database: a plain ".dict" file, or a dictzip
// ".dict.dz" file read chunk by chunk through the table of compressed chunk sizes in its gzip
// header (the "RA" extra field). Reads go through pread, so one DataFile serves every thread
// at once. A dictzip file's text is inflated into memory in the background from the start
// (inflated_text.h); until a chunk is in, a read inflates what it needs. It knows nothing of
// headwords; see dictionary.h for those.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/file_descriptor.h"
#include "server/databases/inflated_text.h"

namespace websterd {

class DataFile {
  public:
    // Opens path as dictzip when it ends in ".dz", else as plain text. On failure returns null
    // and says why in error.
    static std::unique_ptr<DataFile> Open(const std::string& path, std::string& error);

    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;

    // The number of bytes of text the file holds (for a dictzip file, as its chunk table
    // gives it).
    uint64_t Size() const { return size_; }

    // Appends length bytes of text from offset to out; false when they cannot be read whole.
    bool Read(uint64_t offset, uint64_t length, std::string& out) const;

    // The same text as it lies in memory, when it does (a dictzip file's, once inflated).
    std::optional<std::string_view> View(uint64_t offset, uint64_t length) const;

    // Returns once a dictzip file's text has been inflated into memory, as far as it inflates.
    void WaitUntilInMemory() const;

  private:
    DataFile(base::FileDescriptor file, uint64_t size) : file_(std::move(file)), size_(size) {}
    bool ParseDictzipHeader(std::string& error);
    // Inflates a chunk into into, which has room for chunkLength_ bytes; the length inflated.
    std::optional<size_t> InflateChunk(size_t chunk, char* into) const;

    base::FileDescriptor file_;
    uint64_t size_;
    // Dictzip only: uncompressed bytes per chunk, and where each chunk's compressed bytes begin
    // (one more entry than chunks, the last being the end of the compressed data).
    uint32_t chunkLength_ = 0;
    std::vector<uint64_t> chunkStarts_;
    std::unique_ptr<InflatedText> inMemory_;  // last, so that its work stops first
};

}  // namespace websterd
