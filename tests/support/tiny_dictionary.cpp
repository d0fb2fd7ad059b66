/*
 * Builds an index and a data file in memory from a list of entries, then writes both under one
 * base path. One pass over the entries joins their texts and records where each begins, so the
 * index offsets refer to the uncompressed text in either format. For the compressed format, that
 * text is deflated chunk by chunk first, because the gzip header must carry the chunk sizes ahead
 * of the stream. A zlib failure throws before the data file is written, but after the index.
 */
#include "tests/support/tiny_dictionary.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "tests/support/scratch_folder.h"

namespace lexidor::test_support {
namespace {

void PutLittle16(std::string& out, uint32_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void PutLittle32(std::string& out, uint32_t value) {
    PutLittle16(out, value & 0xFFFF);
    PutLittle16(out, value >> 16);
}

// Deflates text as one raw stream, with a full flush after every chunkLength bytes so that each
// chunk can be inflated on its own; returns the stream and the compressed size of each chunk.
std::string DeflateInChunks(std::string_view text, uint16_t chunkLength,
                            std::vector<uint32_t>& chunkSizes) {
    z_stream stream{};
    // Negative window bits make zlib emit raw deflate data, since Dictzip writes the gzip header
    // and trailer itself.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    std::string compressed;
    size_t at = 0;
    // The body runs at least once, so empty text still gives a finished stream and one chunk size.
    // With 150 bytes and a chunkLength of 64, the chunks hold 64, 64 and 22 bytes.
    do {
        const size_t length = std::min<size_t>(chunkLength, text.size() - at);
        const bool last = at + length == text.size();
        // Each chunk must come out in a single deflate call, so the buffer has spare room beyond
        // the bound for the flush marker.
        std::string piece(deflateBound(&stream, length) + 64, '\0');
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data() + at));
        stream.avail_in = static_cast<uInt>(length);
        stream.next_out = reinterpret_cast<Bytef*>(piece.data());
        stream.avail_out = static_cast<uInt>(piece.size());
        const int result = deflate(&stream, last ? Z_FINISH : Z_FULL_FLUSH);
        if (result != (last ? Z_STREAM_END : Z_OK) || stream.avail_in != 0) {
            deflateEnd(&stream);
            throw std::runtime_error("deflate failed");
        }
        const size_t produced = piece.size() - stream.avail_out;
        chunkSizes.push_back(static_cast<uint32_t>(produced));
        compressed.append(piece, 0, produced);
        at += length;
    } while (at < text.size());
    deflateEnd(&stream);
    return compressed;
}

std::string Dictzip(std::string_view text, uint16_t chunkLength) {
    std::vector<uint32_t> chunkSizes;
    const std::string compressed = DeflateInChunks(text, chunkLength, chunkSizes);
    std::string field;
    PutLittle16(field, 1);  // version
    PutLittle16(field, chunkLength);
    PutLittle16(field, static_cast<uint32_t>(chunkSizes.size()));
    for (const uint32_t size : chunkSizes) {
        PutLittle16(field, size);
    }
    constexpr unsigned char kExtra = 4, kName = 8;
    std::string file = {'\x1F', '\x8B', 8, static_cast<char>(kExtra | kName)};
    PutLittle32(file, 0);      // no modification time
    file += {'\x02', '\x03'};  // best compression, Unix
    // The 4 covers the two-byte subfield tag and its two-byte length; three chunks give a 12-byte
    // field and 16 here.
    PutLittle16(file, static_cast<uint32_t>(field.size() + 4));
    file += "RA";
    PutLittle16(file, static_cast<uint32_t>(field.size()));
    file += field;
    // The explicit length keeps the zero byte that ends the file name in a gzip header.
    file += std::string_view("tiny.dict\0", 10);
    file += compressed;
    PutLittle32(file, static_cast<uint32_t>(crc32(crc32(0, nullptr, 0),
                                                  reinterpret_cast<const Bytef*>(text.data()),
                                                  static_cast<uInt>(text.size()))));
    PutLittle32(file, static_cast<uint32_t>(text.size()));
    return file;
}

}  // namespace

std::string DictdBase64(uint64_t value) {
    static constexpr std::string_view kDigits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string digits;
    // Zero still yields one digit, "A". For 1000, the remainder 40 gives "o", then 15 is put in
    // front as "P", making "Po".
    do {
        digits.insert(digits.begin(), kDigits[value % 64]);
        value /= 64;
    } while (value != 0);
    return digits;
}

std::filesystem::path WriteTinyDictionary(const std::filesystem::path& directory,
                                          const std::string& name,
                                          const std::vector<TinyEntry>& entries, DataFormat format,
                                          uint16_t chunkLength) {
    std::string text;
    std::string index;
    for (const TinyEntry& entry : entries) {
        // The offset is the text size before this entry is appended; texts "abc" and "de" get
        // offsets A and D, lengths D and C.
        index += entry.headword + '\t' + DictdBase64(text.size()) + '\t' +
                 DictdBase64(entry.text.size()) + '\n';
        text += entry.text;
    }
    const std::filesystem::path base = directory / name;
    WriteFile(base.string() + ".index", index);
    if (format == DataFormat::kPlain) {
        WriteFile(base.string() + ".dict", text);
    } else {
        WriteFile(base.string() + ".dict.dz", Dictzip(text, chunkLength));
    }
    return base;
}

}  // namespace lexidor::test_support
