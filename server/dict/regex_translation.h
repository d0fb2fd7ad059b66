// POSIX regular expressions, basic and extended, written in RE2's syntax, so that the DICT "re"
// and "regexp" strategies run on RE2, whose time is linear in the text and which never
// backtracks. Outside brackets the extended syntax is RE2's already but for escapes: an escaped
// punctuation character is that character, an escaped letter or digit has no POSIX meaning and
// is refused. The basic syntax is turned around: "\(", "\)", "\{", "\}" group and repeat (and,
// as GNU has them, "\|", "\+", "\?"), while the bare characters are literal, and so are '*' at
// the start of an expression or group, '^' anywhere but at a start and '$' anywhere but at an
// end. Inside brackets a backslash is a character of its own, as in POSIX, and "[:alpha:]" and
// the other named classes are kept. Back-references and the "[=" "[." forms cannot be written
// in RE2 and are refused. It does not compile the result, nor decide what it is matched to.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace websterd {

enum class RegexSyntax { kBasic, kExtended };

// The expression in RE2's syntax; null when it has a part that RE2 cannot express.
std::optional<std::string> TranslateToRe2(std::string_view expression, RegexSyntax syntax);

}  // namespace websterd
