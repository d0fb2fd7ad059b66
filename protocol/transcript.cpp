#include "protocol/transcript.h"

#include <climits>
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
//
// original holds the same characters as the block and is where the line feeds are looked for:
// for a text that was just copied into the block, searching where it came from need not wait
// for the copy to settle, which costs as much as the search itself on short lines.
void AppendPieces(Host& host, char* block, const char* original, size_t length) {
    size_t p = 0;
    for (;;) {
        const void* found = std::memchr(original + p, '\n', length - p);
        if (found == nullptr) {
            host.AppendText(block + p);
            return;
        }
        char* const lineFeed = block + (static_cast<const char*>(found) - original);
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

// Server lines reach the transcript as the value of a plain "%s"; copying them directly costs a
// fraction of going through vsnprintf, and gives the same text.
bool IsPlainString(const char* format) {
    return std::strcmp(format, "%s") == 0;
}

int AppendString(Host& host, const char* text) {
    if (text == nullptr) {
        text = "(null)";  // what vsnprintf makes of it
    }
    const size_t length = std::strlen(text);
    if (length > INT_MAX - 2) {
        return -1;  // as vsnprintf fails for a text whose count does not fit its result
    }
    char local[kBlockSize];
    std::unique_ptr<char[]> grown;
    char* const block = BlockFor(length, local, grown);
    if (block == nullptr) {
        return 0;
    }
    std::memcpy(block, text, length + 1);
    block[length + 1] = '\0';  // the spare byte, read when the last line feed is widened
    AppendPieces(host, block, text, length);
    return static_cast<int>(length);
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
    AppendPieces(host, block, block, strnlen(block, count));
    return count;
}

}  // namespace

int PrintOutput(Host& host, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int count = IsPlainString(format) ? AppendString(host, va_arg(args, const char*))
                                            : FormatAndAppend(host, format, args);
    va_end(args);
    return count;
}

}  // namespace lexidor
