#pragma once

// What the program's command line asks for: the help text, the version, or the window. The
// program has no options of its own beyond --help and --version; Qt's own options (-platform,
// -display, -style, ...) are passed by to Qt, which reads them. Anything else is a usage error.
// Plain text handling on argv; it opens nothing, so it runs before a display is looked for.

#include <string>

namespace lexidor {

enum class CommandLineAction { kRunWindow, kShowHelp, kShowVersion, kUsageError };

struct CommandLineRequest {
    CommandLineAction action;
    std::string error;  // for kUsageError: what was wrong, e.g. "unknown option --foo"
};

CommandLineRequest ReadCommandLine(int argc, const char* const* argv);

// Printed on stdout for --help and --version; each ends with a line break.
std::string HelpText();
std::string VersionText();
// Printed on stderr after the error, for a usage error (exit status 2).
std::string UsageLine();

}  // namespace lexidor
