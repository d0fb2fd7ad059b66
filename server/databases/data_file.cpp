/*
 * Reads stretches of a dictionary's text by their offset in the uncompressed text. For a dictzip
 * file, Open first turns the header's table of compressed sizes into file offsets, then starts the
 * background inflation, which shares InflateChunk with Read. Read tries the inflated memory first
 * and otherwise inflates the chunks it needs into a buffer of its own. Offsets and sizes are
 * settled before the background work starts and do not change afterwards, so reads need no lock
 * for them.
 */
#include "server/databases/data_file.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>

#include "server/databases/file_reading.h"

namespace websterd {
namespace {

uint16_t Little16(const unsigned char* at) {
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

// Moves at past the NUL that ends a field starting there, reading in blocks; false when the file
// ends first.
bool SkipZeroTerminated(int fd, uint64_t fileSize, uint64_t& at) {
    constexpr size_t kBlock = 4096;
    char block[kBlock];
    while (at < fileSize) {
        const size_t length = static_cast<size_t>(std::min<uint64_t>(kBlock, fileSize - at));
        if (!ReadAt(fd, at, length, block)) {
            return false;
        }
        const void* end = std::memchr(block, 0, length);
        if (end != nullptr) {
            at += static_cast<size_t>(static_cast<const char*>(end) - block) + 1;
            return true;
        }
        at += length;
    }
    return false;
}

bool EndsWith(const std::string& text, const char* ending) {
    const size_t length = std::strlen(ending);
    return text.size() >= length && text.compare(text.size() - length, length, ending) == 0;
}

}  // namespace

std::unique_ptr<DataFile> DataFile::Open(const std::string& path, std::string& error) {
    uint64_t size = 0;
    base::FileDescriptor descriptor = OpenForReading(path, size, error);
    if (!descriptor.Valid()) {
        return nullptr;
    }
    std::unique_ptr<DataFile> file(new DataFile(std::move(descriptor), size));
    if (EndsWith(path, ".dz")) {
        if (!file->ParseDictzipHeader(error)) {
            error = path + ": " + error;
            return nullptr;
        }
        // The callback keeps a bare pointer to the DataFile, which stays at one address because it
        // lives on the heap and cannot be copied or moved. It is handed over only after the header
        // is parsed, since InflateChunk reads chunkStarts_ and chunkLength_ with no lock.
        DataFile* const inflating = file.get();
        file->inMemory_ = std::make_unique<InflatedText>(
            file->chunkStarts_.size() - 1, file->chunkLength_,
            [inflating](size_t chunk, char* into) { return inflating->InflateChunk(chunk, into); });
    }
    return file;
}

// Fills chunkStarts_ and chunkLength_ and changes size_ from the file's length to the text's. A
// failure may leave them half filled, so Open throws the object away.
bool DataFile::ParseDictzipHeader(std::string& error) {
    const uint64_t fileSize = size_;
    unsigned char fixed[12];
    if (!ReadAt(file_.Get(), 0, sizeof fixed, reinterpret_cast<char*>(fixed)) || fixed[0] != 0x1F ||
        fixed[1] != 0x8B || fixed[2] != 8) {
        error = "not a gzip file";
        return false;
    }
    constexpr unsigned char kHeaderCrc = 2, kExtra = 4, kName = 8, kComment = 16;
    const unsigned char flags = fixed[3];
    if ((flags & kExtra) == 0) {
        error = "gzip file without the dictzip chunk table";
        return false;
    }
    const uint16_t extraLength = Little16(fixed + 10);
    std::vector<unsigned char> extra(extraLength);
    if (!ReadAt(file_.Get(), 12, extraLength, reinterpret_cast<char*>(extra.data()))) {
        error = "truncated gzip header";
        return false;
    }
    // Walk the extra subfields to the "RA" one: version 1, chunk length, chunk count, sizes.
    size_t at = 0;
    bool found = false;
    // A subfield is two identifying bytes, a two-byte length and then that many bytes. One that
    // claims to run past the extra field ends the walk.
    while (at + 4 <= extra.size()) {
        const uint16_t fieldLength = Little16(&extra[at + 2]);
        if (at + 4 + fieldLength > extra.size()) {
            break;
        }
        const unsigned char* field = &extra[at + 4];
        if (extra[at] == 'R' && extra[at + 1] == 'A' && fieldLength >= 6) {
            const uint16_t version = Little16(field);
            chunkLength_ = Little16(field + 2);
            const uint16_t chunkCount = Little16(field + 4);
            // The table must hold what its count promises, or the loop below would read past the
            // field: 3 chunks need 6 + 2 * 3 = 12 bytes.
            if (version != 1 || chunkLength_ == 0 || fieldLength < 6u + 2u * chunkCount) {
                error = "unsupported dictzip chunk table";
                return false;
            }
            // For now entry i + 1 holds the compressed size of chunk i; the sizes become offsets
            // once the end of the header, and so the place of chunk 0, is known.
            chunkStarts_.resize(chunkCount + 1u);
            for (uint16_t i = 0; i < chunkCount; ++i) {
                chunkStarts_[i + 1u] = Little16(field + 6 + 2 * i);
            }
            found = true;
        }
        at += 4 + fieldLength;
    }
    if (!found) {
        error = "gzip file without the dictzip chunk table";
        return false;
    }
    uint64_t dataStart = 12 + extraLength;
    // The optional file name and comment are NUL-terminated; the header CRC is two bytes.
    for (const unsigned char flag : {kName, kComment}) {
        // The name comes before the comment in the file, so the flags must be tried in this order;
        // each field present moves dataStart on to the next.
        if ((flags & flag) == 0) {
            continue;
        }
        if (!SkipZeroTerminated(file_.Get(), fileSize, dataStart)) {
            error = "truncated gzip header";
            return false;
        }
    }
    if ((flags & kHeaderCrc) != 0) {
        dataStart += 2;
    }
    chunkStarts_[0] = dataStart;
    for (size_t i = 1; i < chunkStarts_.size(); ++i) {
        // A running sum: with dataStart 40 and sizes 10 and 20 the entries become 40, 50 and 70,
        // so chunk i takes the bytes from entry i up to entry i + 1.
        chunkStarts_[i] += chunkStarts_[i - 1];
    }
    // The entries never decrease, so checking the last one bounds every chunk.
    if (chunkStarts_.back() > fileSize) {
        error = "chunk table runs past the end of the file";
        return false;
    }
    // An upper bound, as if the last chunk were full; when it is shorter, that shows only once it
    // is inflated.
    size_ = static_cast<uint64_t>(chunkLength_) * (chunkStarts_.size() - 1);
    return true;
}

std::optional<size_t> DataFile::InflateChunk(size_t chunk, char* into) const {
    const uint64_t start = chunkStarts_[chunk];
    const size_t compressedLength = static_cast<size_t>(chunkStarts_[chunk + 1] - start);
    // A chunk ends in a flush, not in a last block, where a whole-buffer inflater wants a last
    // block: one is added, empty (a fixed-code block that holds only its end).
    constexpr char kEmptyLastBlock[] = {'\x03', '\x00'};
    std::string compressed(compressedLength + sizeof kEmptyLastBlock, '\0');
    if (!ReadAt(file_.Get(), start, compressedLength, compressed.data())) {
        return std::nullopt;
    }
    std::copy(std::begin(kEmptyLastBlock), std::end(kEmptyLastBlock),
              compressed.end() - sizeof kEmptyLastBlock);
    struct Free {
        void operator()(libdeflate_decompressor* inflater) const {
            libdeflate_free_decompressor(inflater);
        }
    };
    // A libdeflate decompressor must not be used by two threads at once; one per thread needs no
    // lock and is allocated once, not for each chunk.
    thread_local const std::unique_ptr<libdeflate_decompressor, Free> inflater(
        libdeflate_alloc_decompressor());
    size_t inflated = 0;
    if (!inflater ||
        libdeflate_deflate_decompress_ex(inflater.get(), compressed.data(), compressed.size(), into,
                                         chunkLength_, nullptr, &inflated) != LIBDEFLATE_SUCCESS) {
        return std::nullopt;
    }
    return inflated;
}

bool DataFile::Read(uint64_t offset, uint64_t length, std::string& out) const {
    // Written as a subtraction because offset + length could wrap round for huge values and pass.
    if (offset > size_ || length > size_ - offset) {
        return false;
    }
    // A failure must leave out as it was, even after some chunks have been appended, so its length
    // is kept to cut back to.
    const size_t before = out.size();
    if (chunkStarts_.empty()) {
        out.resize(before + length);
        if (!ReadAt(file_.Get(), offset, length, out.data() + before)) {
            out.resize(before);
            return false;
        }
        return true;
    }
    if (const std::optional<std::string_view> kept = View(offset, length)) {
        out += *kept;
        return true;
    }
    std::string chunkText(chunkLength_, '\0');
    uint64_t position = offset;
    const uint64_t end = offset + length;
    while (position < end) {
        const size_t chunk = static_cast<size_t>(position / chunkLength_);
        // With 100-byte chunks, 100 bytes from offset 250 take bytes 50 to 99 of chunk 2, then
        // bytes 0 to 49 of chunk 3.
        const uint64_t within = position - static_cast<uint64_t>(chunk) * chunkLength_;
        const uint64_t wanted = std::min<uint64_t>(end - position, chunkLength_ - within);
        // A chunk that does not inflate, or a last chunk shorter than the index says.
        const std::optional<size_t> inflated = InflateChunk(chunk, chunkText.data());
        if (!inflated || within + wanted > *inflated) {
            out.resize(before);
            return false;
        }
        out.append(chunkText, static_cast<size_t>(within), static_cast<size_t>(wanted));
        position += wanted;
    }
    return true;
}

std::optional<std::string_view> DataFile::View(uint64_t offset, uint64_t length) const {
    if (!inMemory_ || offset > size_ || length > size_ - offset) {
        return std::nullopt;
    }
    return inMemory_->View(offset, length);
}

void DataFile::WaitUntilInMemory() const {
    if (inMemory_) {
        inMemory_->WaitUntilDone();
    }
}

}  // namespace websterd
