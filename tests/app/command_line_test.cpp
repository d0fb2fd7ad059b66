#include "app/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace lexidor {
namespace {

struct CommandLineCase {
    const char* name;
    friend void PrintTo(const CommandLineCase& c, std::ostream* out) { *out << c.name; }
    std::vector<const char*> arguments;  // after the program's name
    CommandLineAction action;
    const char* error;
};

class ReadCommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(ReadCommandLineTest, Action) {
    std::vector<const char*> argv{"lexidor"};
    argv.insert(argv.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const CommandLineRequest request = ReadCommandLine(int(argv.size()), argv.data());
    EXPECT_EQ(request.action, GetParam().action);
    EXPECT_EQ(request.error, GetParam().error);
}

const CommandLineCase kCommandLineCases[] = {
    {"Nothing", {}, CommandLineAction::kRunWindow, ""},
    {"Help", {"--help"}, CommandLineAction::kShowHelp, ""},
    {"ShortHelp", {"-h"}, CommandLineAction::kShowHelp, ""},
    {"Version", {"--version"}, CommandLineAction::kShowVersion, ""},
    // The first of the program's own options decides.
    {"HelpAfterQtOption", {"-platform", "offscreen", "--help"}, CommandLineAction::kShowHelp, ""},
    {"VersionBeforeUnknown", {"--version", "--bogus"}, CommandLineAction::kShowVersion, ""},
    // Qt's options, with their values, in each form Qt takes.
    {"QtPlatform", {"-platform", "offscreen"}, CommandLineAction::kRunWindow, ""},
    {"QtPlatformTwoDashes", {"--platform", "xcb"}, CommandLineAction::kRunWindow, ""},
    {"QtStyleWithEquals", {"-style=fusion"}, CommandLineAction::kRunWindow, ""},
    {"QtFlag", {"-reverse", "-display", ":1"}, CommandLineAction::kRunWindow, ""},
    // A Qt option's value is not read as an option of its own.
    {"QtValueLooksLikeOption", {"-qwindowtitle", "--version"}, CommandLineAction::kRunWindow, ""},
    // Errors.
    {"UnknownLong", {"--bogus"}, CommandLineAction::kUsageError, "unknown option --bogus"},
    {"UnknownShort", {"-x"}, CommandLineAction::kUsageError, "unknown option -x"},
    {"VersionMisspelt",
     {"--versions"},
     CommandLineAction::kUsageError,
     "unknown option --versions"},
    {"LoneDash", {"-"}, CommandLineAction::kUsageError, "unexpected argument -"},
    {"Argument", {"ocean"}, CommandLineAction::kUsageError, "unexpected argument ocean"},
    {"QtOptionWithoutValue",
     {"-platform"},
     CommandLineAction::kUsageError,
     "option -platform needs a value"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReadCommandLineTest, ::testing::ValuesIn(kCommandLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VersionTextTest, ThreeLinesNamingTheVersion) {
    EXPECT_EQ(VersionText(), "lexidor " LEXIDOR_VERSION
                             "\n"
                             "Copyright (c) 2026 The Lexidor developers\n"
                             "Licensed under the MIT License.\n");
}

}  // namespace
}  // namespace lexidor
