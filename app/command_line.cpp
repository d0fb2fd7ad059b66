/*
 * Sorts argv into one of four outcomes in a single left-to-right scan that returns at the first
 * argument to settle the matter. Names found in a table of Qt options are stepped over, values
 * included, and a scan that reaches the end asks for the window. Nothing is printed here: the
 * request carries its error without a line break, and the text functions return finished strings.
 */
#include "app/command_line.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace lexidor {
namespace {

// Qt's own options as QGuiApplication and its X11 platform read them, and whether each takes
// the next argument as its value. Qt accepts each with one dash or two.
struct QtOption {
    std::string_view name;
    bool takesValue;
};
constexpr std::array kQtOptions{
    QtOption{"platform", true},        QtOption{"platformpluginpath", true},
    QtOption{"platformtheme", true},   QtOption{"plugin", true},
    QtOption{"qwindowgeometry", true}, QtOption{"qwindowicon", true},
    QtOption{"qwindowtitle", true},    QtOption{"style", true},
    QtOption{"stylesheet", true},      QtOption{"session", true},
    QtOption{"display", true},         QtOption{"geometry", true},
    QtOption{"qmljsdebugger", false},  QtOption{"reverse", false},
    QtOption{"widgetcount", false},    QtOption{"nograb", false},
    QtOption{"dograb", false},         QtOption{"sync", false},
};

// Matches the bare name exactly, case included; the pointer leads into the static table, so it
// stays valid.
const QtOption* FindQtOption(std::string_view name) {
    const auto found = std::find_if(kQtOptions.begin(), kQtOptions.end(),
                                    [name](const QtOption& option) { return option.name == name; });
    return found == kQtOptions.end() ? nullptr : &*found;
}

}  // namespace

// Order decides: "--bogus --help" is a usage error, "--help --bogus" shows the help.
CommandLineRequest ReadCommandLine(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            return {CommandLineAction::kShowHelp, {}};
        }
        if (argument == "--version") {
            return {CommandLineAction::kShowVersion, {}};
        }
        // The size test comes first because front() on an empty argument is undefined; a lone "-"
        // is rejected here too.
        if (argument.size() < 2 || argument.front() != '-') {
            return {CommandLineAction::kUsageError, "unexpected argument " + std::string(argument)};
        }
        std::string_view name = argument.substr(argument.starts_with("--") ? 2 : 1);
        // "--platform=offscreen" is cut at index 8 to "platform"; without "=", npos keeps the
        // whole name.
        const size_t equals = name.find('=');
        const bool valueGiven = equals != std::string_view::npos;
        name = name.substr(0, equals);
        const QtOption* option = FindQtOption(name);
        if (option == nullptr) {
            return {CommandLineAction::kUsageError, "unknown option " + std::string(argument)};
        }
        if (option->takesValue && !valueGiven) {
            if (i + 1 >= argc) {
                return {CommandLineAction::kUsageError,
                        "option " + std::string(argument) + " needs a value"};
            }
            // Skips the value unread, so in "-style --help" the second word is a style name, not a
            // request for help.
            ++i;
        }
    }
    return {CommandLineAction::kRunWindow, {}};
}

// Fixed text, not built from the option table; a change to the options must be made here as well.
std::string HelpText() {
    return "Usage: lexidor [options]\n"
           "Looks up words on a webster dictionary server.\n"
           "\n"
           "  -h, --help       show this text\n"
           "      --version    show the version\n"
           "\n"
           "Qt's own options (-platform NAME, -display NAME, -style NAME, ...) are read by Qt.\n"
           "The servers, the window's place and the word history are kept in lexidor.ini;\n"
           "see lexidor(1) for where it lives. Exit status: 0 after Quit, 1 when the window\n"
           "cannot start, 2 for a bad command line.\n";
}

std::string VersionText() {
    // LEXIDOR_VERSION must be a string literal, since it is joined to its neighbours at compile
    // time.
    return "lexidor " LEXIDOR_VERSION
           "\n"
           "Copyright (c) 2026 The Lexidor developers\n"
           "Licensed under the MIT License.\n";
}

std::string UsageLine() {
    return "Usage: lexidor [--help] [--version] [Qt options]\n";
}

}  // namespace lexidor
