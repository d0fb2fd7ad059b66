// What a DEFINE reply shows of a headword's entries: the cross references that the entries
// mark with braces, and the lines of their text made fit for the client.
//
// The text is made 7-bit, its markup rendered where the database has one (text_form.h), and the
// braces of the cross references are taken out
// so that a click on such a word in the client picks a clean word. A cross reference may run
// over a line break; its word then holds one blank there. Long lines are not wrapped here;
// that is a rule of the wire (reply_lines.h).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "server/text/gcide_markup.h"

namespace websterd {

struct DefinitionText {
    // In order of first appearance, each once (compared folded), never the headword itself.
    std::vector<std::string> crossReferences;
    // Every entry's lines, each ended by LF, without empty lines at an entry's end; one empty
    // line between two entries.
    std::string text;
};

inline constexpr size_t kMaxCrossReferences = 50;

// headword as it is sent, rendered already.
DefinitionText MakeDefinitionText(std::string_view headword,
                                  std::span<const std::string_view> entries, Markup markup);

// The whole DEFINE reply of a definition: "DEFINITION n", its n cross references as word
// lines, then its text.
void AppendDefinition(std::string& reply, const DefinitionText& definition);

}  // namespace websterd
