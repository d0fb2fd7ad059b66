// LibraryErrorText over glibc's strerrordesc_np, which answers null for a number the library
// has no text for, where strerror would make up an "Unknown error N" text instead.

#include "net/library_error_text.h"

#include <cstring>

namespace lexidor {

const char* LibraryErrorText(int errnoValue) {
    const char* text = ::strerrordesc_np(errnoValue);
    return text != nullptr ? text : "unknown error";
}

}  // namespace lexidor
