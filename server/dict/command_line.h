// A DICT command line cut into its command word and parameters, as the DICT grammar has them:
// parameters are separated by blanks or tabs, and each is a run of plain characters, double-quoted
// or single-quoted strings and backslash-escaped characters, joined without a gap, so that "ice
// cream", 'ice cream' and ice\ cream are all the one word "ice cream". It says only whether the
// line can be read and what its parts are; what a command means is the session's business
// (dict_session.h). The reverse, a word quoted for a reply line, is here too.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace websterd {

// The command word first, then every parameter, quotes and escapes taken out. Empty for a line
// of blanks only. Null when the line cannot be read: a quote left open, a backslash at its end,
// or a control character other than the tab.
std::optional<std::vector<std::string>> SplitCommandLine(std::string_view line);

// Appends text as a double-quoted string, a backslash before each '"' and '\' in it, so that a
// client reads back the text as it was.
void AppendQuoted(std::string_view text, std::string& out);

}  // namespace websterd
