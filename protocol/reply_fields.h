#pragma once

// Reading the fields of webster reply lines. Each reader has the meaning of the scanf
// conversion that the reply formats are described with, and reports whether the field was
// there instead of leaving its output untouched; none writes more than the room it is given.
//
// This file knows the shape of fields, not which reply holds which field.

#include <cstddef>

namespace lexidor {

// A word line, "%*d %[^\n]": blanks, a decimal number whose value is not used, blanks, then the
// word, which runs up to the line feed and may hold blanks. Copies at most size - 1 characters
// of the word and a NUL. False, with word untouched, when the number or the word is missing.
bool ReadWordLine(const char* line, char* word, size_t size);

// A decimal number, "%d": blanks, an optional sign, digits. Values beyond the range of int are
// taken as its nearest end. False, with value untouched, when there are no digits.
bool ReadNumber(const char* text, int& value);

// The rest of the line as one field: blanks, then everything up to the line feed (or the end of
// the text), with the blanks at its end dropped, so that a field of several words ("ice
// cream") keeps its inner blanks. Copies at most size - 1 characters and a NUL. False, with
// field untouched, when nothing but blanks is left.
bool ReadRestOfLine(const char* text, char* field, size_t size);

}  // namespace lexidor
