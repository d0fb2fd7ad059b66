#pragma once

// The transcript writer: the one way text reaches the output pane.
//
// PrintOutput formats printf-style, cuts the result after each line feed and hands the pieces
// in order to Host::AppendText. Every line break that reaches the pane is CR LF, whether the
// caller wrote CR LF or a bare LF. Text from outside the program (a server line, a settings
// value, a typed word) is always passed as the value of "%s", never as the format.
//
// It keeps nothing between calls: a CR at the end of one call's text does not pair with a LF at
// the start of the next. Texts of any length are written whole.

#include "protocol/host.h"

namespace lexidor {

// Returns the number of characters formatted, 0 when no memory could be had for a long text, or
// -1 when the formatting fails. In both failures nothing is written.
int PrintOutput(Host& host, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace lexidor
