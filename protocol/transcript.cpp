#include "protocol/transcript.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace lexidor {
namespace {

// The block most texts go into: up to 1022 characters, the terminator, and one spare byte so
// that a bare line feed at the very end can be widened to CR LF in place. It lives on the stack
// for the one call; a longer text gets a heap block of its own size, with the same spare byte.
constexpr size_t kBlockSize = 1024;

constexpr size_t BlockSizeFor(size_t length) {
    return length + 2;
}

// The block for a text of length characters: local when it is large enough, else one taken from
// the heap into grown. Null when none can be had.
char* BlockFor(size_t length, char (&local)[kBlockSize], std::unique_ptr<char[]>& grown) {
    if (BlockSizeFor(length) <= kBlockSize) {
        return local;
    }
    grown.reset(new (std::nothrow) char[BlockSizeFor(length)]);
    return grown.get();
}

// Hands the text in block (length characters, then a NUL and the spare byte) to the host, cut
// after each line feed; a bare line feed goes out as CR LF. The block is patched in place for
// each piece and restored at once, so it always holds the text as it was formatted.
void AppendPieces(Host& host, char* block, size_t length) {
    size_t p = 0;
    for (;;) {
        char* const lineFeed = static_cast<char*>(std::memchr(block + p, '\n', length - p));
        if (lineFeed == nullptr) {
            host.AppendText(block + p);
            return;
        }
        if (lineFeed > block && lineFeed[-1] == '\r') {
            const char saved = lineFeed[1];
            lineFeed[1] = '\0';
            host.AppendText(block + p);
            lineFeed[1] = saved;
        } else {
            const char saved[3] = {lineFeed[0], lineFeed[1], lineFeed[2]};
            lineFeed[0] = '\r';
            lineFeed[1] = '\n';
            lineFeed[2] = '\0';
            host.AppendText(block + p);
            std::memcpy(lineFeed, saved, sizeof saved);
        }
        p = lineFeed + 1 - block;
        if (p == length) {
            return;  // a text that ends with a line feed sends no empty last piece
        }
    }
}

__attribute__((format(printf, 2, 0))) int FormatAndAppend(Host& host, const char* format,
                                                          va_list args) {
    va_list again;
    va_copy(again, args);
    char local[kBlockSize];
    std::unique_ptr<char[]> grown;
    const int count = std::vsnprintf(local, kBlockSize, format, args);
    char* block = local;
    if (count >= 0) {
        block = BlockFor(count, local, grown);
        if (block != nullptr && block != local) {
            std::vsnprintf(block, BlockSizeFor(count) - 1, format, again);
        }
    }
    va_end(again);
    if (count < 0) {
        return -1;
    }
    if (block == nullptr) {
        return 0;
    }
    block[count + 1] = '\0';  // the spare byte, read when the last line feed is widened
    // A NUL produced by the format (a "%c" of 0) ends the text, as it ends every piece.
    AppendPieces(host, block, strnlen(block, count));
    return count;
}

}  // namespace

int PrintOutput(Host& host, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int count = FormatAndAppend(host, format, args);
    va_end(args);
    return count;
}

}  // namespace lexidor
