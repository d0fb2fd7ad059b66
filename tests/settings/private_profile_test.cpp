/*
 * Runs the INI reading and writing calls against real files and compares the results with exact
 * values, down to the bytes left on disk. Tests that need a file build their own folder, so they
 * can run in any order. The table-driven tests take one row per run, write the file, make one call
 * and check its result. The write tests then look at the whole file, since a write must change one
 * value and leave its surroundings alone.
 */
#include "settings/private_profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/settings/temp_dir.h"

namespace profile {
namespace {

using lexidor::test_support::ReadFile;
using lexidor::test_support::TempDir;
using lexidor::test_support::WriteFile;

// The spellings are mixed on purpose: Port0 has blanks around its equals sign, one section name is
// in lower case, and W0 is in upper case. ReplacesValueAndKeepsTheRest repeats this text with two
// values changed, so an edit here must be made there as well.
constexpr const char* kFixture =
    "; Lexidor settings\n"
    "[Lexidor]\n"
    "xpos=-12\n"
    "Port0 = 2628\n"
    "name = webster host\n"
    "junk=abc\n"
    "\n"
    "[lexidorwords]\n"
    "W0=hello\n";

struct IntReadCase {
    const char* name;
    // GoogleTest finds this friend through argument-dependent lookup and prints the row's name in
    // a failure instead of the struct's raw bytes.
    friend void PrintTo(const IntReadCase& c, std::ostream* out) { *out << c.name; }
    const char* section;
    const char* key;
    int expected;  // the default is 77
};

class IntReadTest : public ::testing::TestWithParam<IntReadCase> {};

TEST_P(IntReadTest, ReadsFixture) {
    TempDir dir;
    const std::string path = dir.Path("lexidor.ini");
    WriteFile(path, kFixture);
    const IntReadCase& c = GetParam();
    // 77 occurs nowhere in the fixture, so a result of 77 can only be the default. That keeps a
    // missing key apart from a key whose text reads as 0.
    EXPECT_EQ(GetPrivateProfileInt(c.section, c.key, 77, path.c_str()), c.expected);
}

// The default stands in for an absent key, not for a bad value: junk=abc is found and reads 0,
// while ypos is not there and gives 77.
const IntReadCase kIntReadCases[] = {
    {"Negative", "Lexidor", "xpos", -12},
    {"NamesInOtherCase", "LEXIDOR", "XPOS", -12},
    {"BlanksAroundEquals", "Lexidor", "port0", 2628},
    {"TextReadsZero", "Lexidor", "junk", 0},
    {"TextAfterBlankReadsZero", "Lexidor", "name", 0},
    {"MissingKeyGivesDefault", "Lexidor", "ypos", 77},
    {"MissingSectionGivesDefault", "Other", "xpos", 77},
    {"KeyOfOtherSectionGivesDefault", "LexidorWords", "xpos", 77},
};

// The row's name becomes the end of the test's name, so names must be unique within a table and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(PrivateProfile, IntReadTest, ::testing::ValuesIn(kIntReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct StringReadCase {
    const char* name;
    friend void PrintTo(const StringReadCase& c, std::ostream* out) { *out << c.name; }
    const char* section;
    const char* key;
    const char* expected;  // the default is "none"
};

class StringReadTest : public ::testing::TestWithParam<StringReadCase> {};

TEST_P(StringReadTest, ReadsFixture) {
    TempDir dir;
    const std::string path = dir.Path("lexidor.ini");
    WriteFile(path, kFixture);
    const StringReadCase& c = GetParam();
    char buffer[512];
    const int length =
        GetPrivateProfileString(c.section, c.key, "none", buffer, sizeof buffer, path.c_str());
    EXPECT_STREQ(buffer, c.expected);
    // The returned length leaves out the NUL: "hello" gives 5.
    EXPECT_EQ(length, static_cast<int>(std::string(c.expected).size()));
}

const StringReadCase kStringReadCases[] = {
    {"Text", "Lexidor", "name", "webster host"},
    {"NumberAsText", "Lexidor", "xpos", "-12"},
    {"NamesInOtherCase", "LexidorWords", "w0", "hello"},
    {"MissingKeyGivesDefault", "Lexidor", "server0", "none"},
    {"MissingSectionGivesDefault", "Other", "name", "none"},
};

INSTANTIATE_TEST_SUITE_P(PrivateProfile, StringReadTest, ::testing::ValuesIn(kStringReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PrivateProfileRead, MissingFileGivesDefaults) {
    TempDir dir;
    const std::string path = dir.Path("absent.ini");
    // The old text would still be there if the call returned 0 without writing to the buffer.
    char buffer[512] = "stale";
    EXPECT_EQ(GetPrivateProfileInt("Lexidor", "xpos", -1, path.c_str()), -1);
    EXPECT_EQ(GetPrivateProfileString("Lexidor", "server0", "", buffer, 512, path.c_str()), 0);
    EXPECT_STREQ(buffer, "");
    // A null default counts as an empty one.
    EXPECT_EQ(GetPrivateProfileString("Lexidor", "server0", nullptr, buffer, 512, path.c_str()), 0);
    EXPECT_EQ(GetPrivateProfileInt("Lexidor", "xpos", 5, ""), 5);
    // Reading must not create the file as a side effect.
    EXPECT_FALSE(std::filesystem::exists(path));
}

// A long value is cut to fit the buffer, NUL included, and nothing past the buffer is touched.
TEST(PrivateProfileRead, LongValueIsCutToBuffer) {
    TempDir dir;
    const std::string path = dir.Path("lexidor.ini");
    const std::string value(700, 'w');
    WriteFile(path, "[LexidorWords]\nw0=" + value + "\n");
    // Size 512 leaves 511 characters and the NUL, size 2 leaves one "w" and the NUL, and size 1
    // has room for the NUL alone, so the length is 0.
    for (const int size : {512, 2, 1}) {
        std::string buffer(1024, '#');
        const int length =
            GetPrivateProfileString("LexidorWords", "w0", "", buffer.data(), size, path.c_str());
        EXPECT_EQ(length, size - 1);
        // Appending '\0' makes the NUL part of the compared string, so its place at index size - 1
        // is checked too.
        EXPECT_EQ(buffer.substr(0, static_cast<size_t>(size)), value.substr(0, size - 1) + '\0');
        EXPECT_EQ(buffer.find_first_not_of('#', static_cast<size_t>(size)), std::string::npos);
    }
    char untouched = '#';
    // With size 0 there is no room even for the NUL, so the byte must stay as it is.
    EXPECT_EQ(GetPrivateProfileString("LexidorWords", "w0", "", &untouched, 0, path.c_str()), 0);
    EXPECT_EQ(untouched, '#');
}

TEST(PrivateProfileWrite, CreatesFileSectionAndKey) {
    TempDir dir;
    const std::string path = dir.Path("lexidor.ini");
    ASSERT_TRUE(WritePrivateProfileString("Lexidor", "nServers", "1", path.c_str()));
    EXPECT_EQ(ReadFile(path), "[Lexidor]\nnServers=1\n");
    ASSERT_TRUE(WritePrivateProfileString("LexidorWords", "w0", "word", path.c_str()));
    // The section is no longer the last one in the file, so the new key has to go in at the end of
    // [Lexidor], before the blank line that parts it from [LexidorWords].
    ASSERT_TRUE(WritePrivateProfileString("Lexidor", "xpos", "-3", path.c_str()));
    EXPECT_EQ(ReadFile(path), "[Lexidor]\nnServers=1\nxpos=-3\n\n[LexidorWords]\nw0=word\n");
    EXPECT_EQ(GetPrivateProfileInt("Lexidor", "xpos", 0, path.c_str()), -3);
}

TEST(PrivateProfileWrite, ReplacesValueAndKeepsTheRest) {
    TempDir dir;
    const std::string path = dir.Path("lexidor.ini");
    WriteFile(path, kFixture);
    // Names match without regard to letter case, and the file's own spelling stays. The second
    // write also keeps the blanks in "Port0 = ".
    ASSERT_TRUE(WritePrivateProfileString("LEXIDOR", "XPOS", "640", path.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("lexidor", "PORT0", "70", path.c_str()));
    EXPECT_EQ(ReadFile(path),
              "; Lexidor settings\n"
              "[Lexidor]\n"
              "xpos=640\n"
              "Port0 = 70\n"
              "name = webster host\n"
              "junk=abc\n"
              "\n"
              "[lexidorwords]\n"
              "W0=hello\n");
    EXPECT_EQ(GetPrivateProfileInt("Lexidor", "xpos", -1, path.c_str()), 640);
}

// Text goes in and comes out as the same bytes, whatever they are.
TEST(PrivateProfileWrite, ValuesReadBackUnchanged) {
    TempDir dir;
    const std::string path = dir.Path("lexidor.ini");
    // These values would be damaged by plain trimming, by stripping quotes, by taking them for
    // comments or sections, or by treating the bytes as UTF-8. They share one file, so each one
    // also replaces the one before it.
    for (const char* value : {"", " ", "  padded  ", "\"quoted\"", "\"", "a=b", "; not a comment",
                              "[Lexidor]", "caf\xE9 \xFF\x80", "tab\there"}) {
        ASSERT_TRUE(WritePrivateProfileString("LexidorWords", "w0", value, path.c_str()));
        char buffer[512];
        // The default "x" is not among the values, so a key that was lost cannot pass as a match.
        GetPrivateProfileString("LexidorWords", "w0", "x", buffer, sizeof buffer, path.c_str());
        EXPECT_STREQ(buffer, value);
    }
}

TEST(PrivateProfileWrite, KeepsFileModeAndLeavesNoTemporaryFiles) {
    TempDir dir;
    const std::string path = dir.Path("lexidor.ini");
    WriteFile(path, kFixture);
    // chmod is not subject to the umask, so the starting mode is exactly 0640.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(
            WritePrivateProfileString("Lexidor", "xpos", std::to_string(i).c_str(), path.c_str()));
    }
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask drops the file type bits from st_mode and keeps the permission bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // The lock file stays beside the settings file after a write; any other name would be a
    // leftover.
    EXPECT_EQ(dir.FileNames(), (std::set<std::string>{"lexidor.ini", "lexidor.ini.lock"}));
}

TEST(PrivateProfileWrite, ThroughSymbolicLinkKeepsTheLink) {
    TempDir dir;
    const std::string real = dir.Path("real.ini");
    const std::string link = dir.Path("lexidor.ini");
    WriteFile(real, "[Lexidor]\nxpos=1\n");
    std::filesystem::create_symlink(real, link);
    ASSERT_TRUE(WritePrivateProfileString("Lexidor", "xpos", "2", link.c_str()));
    // A write that put a new file in place of the given path would turn the link into a regular
    // file and leave real.ini with the old value.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFile(real), "[Lexidor]\nxpos=2\n");
}

struct FailedWriteCase {
    const char* name;
    friend void PrintTo(const FailedWriteCase& c, std::ostream* out) { *out << c.name; }
    const char* file;  // in the test's folder
    const char* section;
    const char* key;
    const char* value;
};

class FailedWriteTest : public ::testing::TestWithParam<FailedWriteCase> {};

// A write that cannot happen says so and leaves the file as it was.
TEST_P(FailedWriteTest, LeavesOldFile) {
    TempDir dir;
    const std::string path = dir.Path("lexidor.ini");
    WriteFile(path, kFixture);
    // Made for all rows, though only PathIsFolder aims at it; the last check shows that the folder
    // was not replaced by a file.
    std::filesystem::create_directory(dir.Path("folder.ini"));
    const FailedWriteCase& c = GetParam();
    EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, dir.Path(c.file).c_str()));
    EXPECT_EQ(ReadFile(path), kFixture);
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path("folder.ini")));
}

// A line break in the value would start a new line that reads as a section, and an equals sign in
// the key would move the split: "x=pos=1" reads as key x. Such input is refused rather than
// altered.
const FailedWriteCase kFailedWriteCases[] = {
    {"PathIsFolder", "folder.ini", "Lexidor", "xpos", "1"},
    {"FolderMissing", "missing/lexidor.ini", "Lexidor", "xpos", "1"},
    {"ValueWithLineBreak", "lexidor.ini", "Lexidor", "xpos", "1\n[Evil]"},
    {"KeyWithEquals", "lexidor.ini", "Lexidor", "x=pos", "1"},
    {"NoValue", "lexidor.ini", "Lexidor", "xpos", nullptr},
    {"NoKey", "lexidor.ini", "Lexidor", nullptr, "1"},
};

INSTANTIATE_TEST_SUITE_P(PrivateProfile, FailedWriteTest, ::testing::ValuesIn(kFailedWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PrivateProfileWrite, EmptyPathFails) {
    // An empty path and a null one both report failure through the return value.
    EXPECT_FALSE(WritePrivateProfileString("Lexidor", "xpos", "1", ""));
    EXPECT_FALSE(WritePrivateProfileString("Lexidor", "xpos", "1", nullptr));
}

}  // namespace
}  // namespace profile
