#include "protocol/transcript.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace lexidor {
namespace {

// The block most texts are formatted into: up to 1022 characters, the terminator, and one
// spare byte so that a bare line feed at the very end can be widened to CR LF in place. A
// longer text is formatted again into a block of its own size, with the same spare byte.
constexpr int kBlockSize = 1024;

constexpr size_t BlockSizeFor(int count) {
    return static_cast<size_t>(count) + 2;
}

std::unique_ptr<char[]> TakeBlock(size_t size) {
    return std::unique_ptr<char[]>(new (std::nothrow) char[size]);
}

// Server lines reach the transcript as the value of a plain "%s"; copying them directly costs a
// fraction of going through vsnprintf, and gives the same text.
bool IsPlainString(const char* format) {
    return std::strcmp(format, "%s") == 0;
}

// vsnprintf, with the plain "%s" copied directly.
__attribute__((format(printf, 3, 0))) int FormatInto(char* block, size_t size, const char* format,
                                                     va_list args) {
    if (IsPlainString(format)) {
        va_list peek;
        va_copy(peek, args);
        const char* text = va_arg(peek, const char*);
        va_end(peek);
        if (text != nullptr) {
            const size_t length = std::strlen(text);
            if (length > INT_MAX - 2) {
                return -1;  // as vsnprintf fails for a text whose count does not fit its result
            }
            const size_t copied = length < size ? length : size - 1;
            std::memcpy(block, text, copied);
            block[copied] = '\0';
            return static_cast<int>(length);
        }
    }
    return std::vsnprintf(block, size, format, args);
}

// Hands text (length characters, then a NUL and one spare byte) to the host, cut after each
// line feed; a bare line feed goes out as CR LF. The block is patched in place for each piece
// and restored at once, so every search sees the text as it was formatted.
void AppendPieces(Host& host, char* text, size_t length) {
    char* const end = text + length;
    char* p = text;
    for (;;) {
        char* lineFeed = static_cast<char*>(std::memchr(p, '\n', end - p));
        if (lineFeed == nullptr) {
            host.AppendText(p);
            return;
        }
        if (lineFeed > text && lineFeed[-1] == '\r') {
            const char saved = lineFeed[1];
            lineFeed[1] = '\0';
            host.AppendText(p);
            lineFeed[1] = saved;
        } else {
            const char saved[3] = {lineFeed[0], lineFeed[1], lineFeed[2]};
            lineFeed[0] = '\r';
            lineFeed[1] = '\n';
            lineFeed[2] = '\0';
            host.AppendText(p);
            std::memcpy(lineFeed, saved, sizeof saved);
        }
        p = lineFeed + 1;
        if (p == end) {
            return;  // a text that ends with a line feed sends no empty last piece
        }
    }
}

__attribute__((format(printf, 2, 0))) int FormatAndAppend(Host& host, const char* format,
                                                          va_list args) {
    std::unique_ptr<char[]> block = TakeBlock(kBlockSize);
    if (block == nullptr) {
        return 0;
    }
    va_list again;
    va_copy(again, args);
    const int count = FormatInto(block.get(), kBlockSize, format, args);
    if (count >= 0 && BlockSizeFor(count) > kBlockSize) {
        block = TakeBlock(BlockSizeFor(count));
        if (block != nullptr) {
            FormatInto(block.get(), BlockSizeFor(count) - 1, format, again);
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
    AppendPieces(host, block.get(), strnlen(block.get(), count));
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
