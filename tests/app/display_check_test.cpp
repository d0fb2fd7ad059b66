/*
 * Checks the decision whether a display can be reached, and how its input is gathered. The table
 * test hands DisplayReachable made-up environments, so it depends on nothing set on the machine.
 * The last test does change the process environment, to see that a -platform argument wins over
 * QT_QPA_PLATFORM, and puts the old value back at the end.
 */
#include "app/display_check.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace lexidor {
namespace {

struct DisplayCase {
    const char* name;
    // GoogleTest finds this by argument-dependent lookup and prints a case by its name instead of
    // its raw bytes.
    friend void PrintTo(const DisplayCase& c, std::ostream* out) { *out << c.name; }
    DisplayEnvironment environment;
    bool reachable;
};

class DisplayReachableTest : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayReachableTest, FollowsPlatform) {
    EXPECT_EQ(DisplayReachable(GetParam().environment), GetParam().reachable);
}

const DisplayCase kDisplayCases[] = {
    {"NothingSet", {"", "", ""}, false},
    {"X11Display", {":0", "", ""}, true},
    {"WaylandDisplay", {"", "wayland-0", ""}, true},
    // Platforms that draw without a window system.
    {"Offscreen", {"", "", "offscreen"}, true},
    {"Vnc", {"", "", "vnc:size=800x600"}, true},
    // Platforms that need one of the two.
    {"XcbWithoutDisplay", {"", "", "xcb"}, false},
    {"WaylandEglWithoutDisplay", {"", "", "wayland-egl"}, false},
    {"XcbWithOptions", {"", "", "xcb:nograb"}, false},
    {"XcbWithDisplay", {":1", "", "xcb"}, true},
    // A list is tried in order, so one platform without a display is enough.
    {"ListEndingInOffscreen", {"", "", "wayland;xcb;offscreen"}, true},
    {"ListOfDisplayPlatforms", {"", "", "wayland;xcb"}, false},
    {"ListWithEmptyEntries", {"", "", ";xcb;"}, false},
};

// GoogleTest accepts only unique names of letters, digits and underscores here, which binds the
// name column of the table.
INSTANTIATE_TEST_SUITE_P(DisplayCheck, DisplayReachableTest, ::testing::ValuesIn(kDisplayCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DisplayCheck, PlatformArgumentTakesEnvironmentsPlace) {
    const char* saved = std::getenv("QT_QPA_PLATFORM");
    // Copied, since the pointer from getenv may no longer be valid after setenv.
    const std::optional<std::string> before =
        saved ? std::optional<std::string>(saved) : std::nullopt;
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    char program[] = "lexidor";
    char option[] = "-platform";
    char platform[] = "offscreen";
    char* argv[] = {program, option, platform, nullptr};
    EXPECT_EQ(CurrentDisplayEnvironment(3, argv).qtPlatform, "offscreen");
    // The same argv with a count of 1 hides the option, so the environment's value shows.
    EXPECT_EQ(CurrentDisplayEnvironment(1, argv).qtPlatform, "xcb");
    // An option without its value is Qt's to refuse.
    EXPECT_EQ(CurrentDisplayEnvironment(2, argv).qtPlatform, "xcb");
    before ? setenv("QT_QPA_PLATFORM", before->c_str(), 1) : unsetenv("QT_QPA_PLATFORM");
}

}  // namespace
}  // namespace lexidor
