// The folded form in which headwords and the words of requests are compared, so that a word is
// found the way a person types it: GCIDE's letter codes taken as their letters ("Na["i]f" as
// "Naif", gcide_markup.h), letter case folded and every apostrophe left out, the one that
// dictionaries write for an accent ("Caf'e") and the one of "Adam's" alike, so that "cafe",
// "Cafe" and "Caf'e" meet. The text given must already be 7-bit (ascii_text.h), which spells
// "caf\u00e9" as "cafe". Folding keeps blanks and the wildcards '*' and '?', so a folded pattern
// still reads as one, and never makes a word longer. It does not render text for reading.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace websterd {

// Writes the folded form of word at to, which has room for word.size() characters, and
// returns where it ends.
char* FoldInto(std::string_view word, char* to);

// Appends the folded form of word to out.
void AppendFolded(std::string_view word, std::string& out);

// The folded form of word.
std::string Fold(std::string_view word);

// How many leading characters of word fold into the first foldedLength characters of its
// folded form (all of word when that is longer than its folded form).
size_t SpelledLengthOf(std::string_view word, size_t foldedLength);

}  // namespace websterd
