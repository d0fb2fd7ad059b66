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

// The first word, "%s": blanks, then the characters up to the next blank. Copies at most
// size - 1 characters and a NUL. False, with word untouched, when there is none.
bool ReadFirstWord(const char* text, char* word, size_t size);

}  // namespace lexidor
