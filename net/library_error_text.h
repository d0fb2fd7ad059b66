#pragma once

// The C library's text for a system error number, as the connection manager writes it after
// "webster server error: " and its kin.

namespace lexidor {

// The library's description of errnoValue, or "unknown error" when the library has none for
// that number. The text does not depend on the locale and stays valid for the whole run.
const char* LibraryErrorText(int errnoValue);

}  // namespace lexidor
