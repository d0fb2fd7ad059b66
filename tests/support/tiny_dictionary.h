#pragma once

// Writes a small dictd-format database for tests: NAME.index and either a plain NAME.dict or a
// dictzip NAME.dict.dz (one deflate stream, flushed at every chunk boundary, with the chunk
// table in the gzip header), into a directory that the test owns. The index lines are written
// as dictd writes them (headword, base64 offset, base64 length, tab-separated), one per entry,
// in the order given; nothing is sorted or merged, so a test can give one headword several
// entries. It does not read a database back.

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace lexidor::test_support {

struct TinyEntry {
    std::string headword;
    std::string text;  // written to the data file as it stands
};

enum class DataFormat { kPlain, kDictzip };
inline void PrintTo(DataFormat format, std::ostream* out) {
    *out << (format == DataFormat::kPlain ? "plain" : "dictzip");
}

// Writes the database and returns its base path (directory / name), the form an index is named
// by on websterd's command line. chunkLength applies to dictzip data only; a small one makes an
// entry span several chunks.
std::filesystem::path WriteTinyDictionary(const std::filesystem::path& directory,
                                          const std::string& name,
                                          const std::vector<TinyEntry>& entries, DataFormat format,
                                          uint16_t chunkLength = 64);

// A number in dictd's base64 digits (A-Z a-z 0-9 + /, most significant first, no padding),
// for tests that write index lines of their own.
std::string DictdBase64(uint64_t value);

}  // namespace lexidor::test_support
