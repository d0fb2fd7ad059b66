// How the settings file's writers treat the file as a whole, whatever the key: sections and keys
// found in any letter case or made when missing, the rest of the file kept as it was, values
// kept byte for byte, the file's mode, a symbolic link, and writes that cannot happen.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "settings/settings_file.h"
#include "tests/support/scratch_folder.h"

namespace lexidor {
namespace {

using test_support::ReadFile;
using test_support::ScratchFolder;
using test_support::WriteFile;

constexpr const char* kFixture =
    "; Lexidor settings\n"
    "[Lexidor]\n"
    "xpos=-12\n"
    "YPOS = 2628\n"
    "name = webster host\n"
    "junk=abc\n"
    "\n"
    "[lexidorwords]\n"
    "W0=hello\n";

TEST(SettingsStorage, WritesCreateFileSectionAndKey) {
    ScratchFolder dir;
    const std::string path = dir.Path("lexidor.ini");
    ASSERT_TRUE(WriteNoIndex(path.c_str(), true));
    EXPECT_EQ(ReadFile(path), "[Lexidor]\nnoINDEX=1\n");
    ASSERT_TRUE(WriteWordHistory(path.c_str(), {"word"}));
    ASSERT_TRUE(WriteWindowPosition(path.c_str(), {-3, 7}));
    EXPECT_EQ(ReadFile(path),
              "[Lexidor]\nnoINDEX=1\nxpos=-3\nypos=7\n\n[LexidorWords]\nnWords=1\nw0=word\n");
    EXPECT_EQ(ReadWindowPosition(path.c_str()), (WindowPosition{-3, 7}));
}

// A write finds its section and key in any letter case, replaces the value in place and keeps
// every other byte: the key's spelling, the blanks around "=", comments, blank lines, keys it
// does not know.
TEST(SettingsStorage, WriteReplacesValueAndKeepsTheRest) {
    ScratchFolder dir;
    const std::string path = dir.Path("lexidor.ini");
    WriteFile(path, kFixture);
    ASSERT_TRUE(WriteWindowPosition(path.c_str(), {640, 70}));
    ASSERT_TRUE(WriteWordHistory(path.c_str(), {"hello", "there"}));
    EXPECT_EQ(ReadFile(path),
              "; Lexidor settings\n"
              "[Lexidor]\n"
              "xpos=640\n"
              "YPOS = 70\n"
              "name = webster host\n"
              "junk=abc\n"
              "\n"
              "[lexidorwords]\n"
              "W0=hello\n"
              "nWords=2\n"
              "w1=there\n");
    EXPECT_EQ(ReadWindowPosition(path.c_str()), (WindowPosition{640, 70}));
    EXPECT_EQ(ReadWordHistory(path.c_str()), (std::vector<std::string>{"hello", "there"}));
}

// Text goes in and comes out as the same bytes, whatever they are.
TEST(SettingsStorage, ValuesReadBackUnchanged) {
    ScratchFolder dir;
    const std::string path = dir.Path("lexidor.ini");
    const std::vector<std::string> values = {"",
                                             " ",
                                             "  padded  ",
                                             "\"quoted\"",
                                             "\"",
                                             "a=b",
                                             "; not a comment",
                                             "[Lexidor]",
                                             "caf\xE9 \xFF\x80",
                                             "tab\there"};
    for (size_t n = 0; n < values.size(); ++n) {
        SCOPED_TRACE(values[n]);
        ASSERT_TRUE(AddServerEntry(path.c_str(), values[n].c_str(), "1"));
        EXPECT_EQ(ReadServerAddress(path.c_str(), static_cast<int>(n)), values[n]);
    }
    EXPECT_EQ(ReadServerEntries(path.c_str()).addresses, values);
}

TEST(SettingsStorage, WriteKeepsFileModeAndLeavesNoTemporaryFiles) {
    ScratchFolder dir;
    const std::string path = dir.Path("lexidor.ini");
    WriteFile(path, kFixture);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(WriteWindowPosition(path.c_str(), {i, i}));
    }
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(dir.FileNames(), (std::set<std::string>{"lexidor.ini", "lexidor.ini.lock"}));
}

TEST(SettingsStorage, WriteThroughSymbolicLinkKeepsTheLink) {
    ScratchFolder dir;
    const std::string real = dir.Path("real.ini");
    const std::string link = dir.Path("lexidor.ini");
    WriteFile(real, "[Lexidor]\nxpos=1\nypos=1\n");
    std::filesystem::create_symlink(real, link);
    ASSERT_TRUE(WriteWindowPosition(link.c_str(), {2, 1}));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFile(real), "[Lexidor]\nxpos=2\nypos=1\n");
}

// The lock stays beside the path the program names; the temporary file goes beside the target.
TEST(SettingsStorage, WriteThroughLinkLocksBesideTheLink) {
    ScratchFolder links;
    ScratchFolder targets;
    const std::string real = targets.Path("real.ini");
    WriteFile(real, "[Lexidor]\nnoINDEX=0\n");
    std::filesystem::create_symlink(real, links.Path("lexidor.ini"));
    ASSERT_TRUE(WriteNoIndex(links.Path("lexidor.ini").c_str(), true));
    EXPECT_EQ(ReadFile(real), "[Lexidor]\nnoINDEX=1\n");
    EXPECT_EQ(targets.FileNames(), (std::set<std::string>{"real.ini"}));
    EXPECT_EQ(links.FileNames(), (std::set<std::string>{"lexidor.ini", "lexidor.ini.lock"}));
}

// The writers of every part of the file.
const std::pair<const char*, std::function<bool(const char* path)>> kEveryWriter[] = {
    {"no-INDEX", [](const char* path) { return WriteNoIndex(path, true); }},
    {"position",
     [](const char* path) {
         return WriteWindowPosition(path, {5, 6});
     }},
    {"history", [](const char* path) { return WriteWordHistory(path, {"ocean"}); }},
    {"add", [](const char* path) { return AddServerEntry(path, "10.0.0.1", "765"); }},
    {"delete", [](const char* path) { return DeleteServerEntries(path, "webster host"); }},
};

// A file that its mode marks read-only is not replaced, by root either: every write fails with
// "permission denied" and the file keeps its bytes, its inode and its mode.
TEST(SettingsStorage, ReadOnlyFileIsNotReplaced) {
    ScratchFolder dir;
    const std::string path = dir.Path("lexidor.ini");
    WriteFile(path, kFixture);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    for (const auto& [name, write] : kEveryWriter) {
        errno = 0;
        EXPECT_FALSE(write(path.c_str())) << name;
        EXPECT_EQ(errno, EACCES) << name;
    }
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode & 07777, 0444u);
    EXPECT_EQ(ReadFile(path), kFixture);
    EXPECT_EQ(dir.FileNames(), (std::set<std::string>{"lexidor.ini", "lexidor.ini.lock"}));
}

struct UnfollowedLinkCase {
    const char* name;
    friend void PrintTo(const UnfollowedLinkCase& c, std::ostream* out) { *out << c.name; }
    // Makes the link's target at path; false when this user cannot.
    std::function<bool(const std::string& path)> makeTarget;
};

class UnfollowedLinkTest : public ::testing::TestWithParam<UnfollowedLinkCase> {};

// A link planted to something that is not a regular file of the running user (another user's
// file, a folder, a pipe) is neither read nor written, and no lock is made beside its target.
TEST_P(UnfollowedLinkTest, NeitherReadNorWritten) {
    ScratchFolder links;
    ScratchFolder targets;
    const std::string target = targets.Path("target");
    if (!GetParam().makeTarget(target)) {
        GTEST_SKIP() << "only root can give a file to another user";
    }
    struct stat before {};
    ASSERT_EQ(stat(target.c_str(), &before), 0);
    const std::string link = links.Path("lexidor.ini");
    std::filesystem::create_symlink(target, link);

    EXPECT_FALSE(ReadNoIndex(link.c_str()));
    for (const auto& [name, write] : kEveryWriter) {
        errno = 0;
        EXPECT_FALSE(write(link.c_str())) << name;
        EXPECT_EQ(errno, EPERM) << name;
    }
    struct stat after {};
    ASSERT_EQ(stat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(after.st_mtime, before.st_mtime);
    EXPECT_EQ(targets.FileNames(), (std::set<std::string>{"target"}));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
}

const UnfollowedLinkCase kUnfollowedLinkCases[] = {
    {"AnotherUsersFile",
     [](const std::string& path) {
         WriteFile(path, "[Lexidor]\nnoINDEX=1\n");
         constexpr uid_t kNobody = 65534;
         return geteuid() == 0 && chown(path.c_str(), kNobody, kNobody) == 0;
     }},
    {"Folder", [](const std::string& path) { return mkdir(path.c_str(), 0700) == 0; }},
    {"Pipe", [](const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; }},
};

INSTANTIATE_TEST_SUITE_P(SettingsStorage, UnfollowedLinkTest,
                         ::testing::ValuesIn(kUnfollowedLinkCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct FailedWriteCase {
    const char* name;
    friend void PrintTo(const FailedWriteCase& c, std::ostream* out) { *out << c.name; }
    const char* file;  // in the test's folder
    std::function<bool(const char* path)> write;
};

class FailedWriteTest : public ::testing::TestWithParam<FailedWriteCase> {};

// A write that cannot happen says so and leaves the file as it was.
TEST_P(FailedWriteTest, LeavesOldFile) {
    ScratchFolder dir;
    const std::string path = dir.Path("lexidor.ini");
    WriteFile(path, kFixture);
    std::filesystem::create_directory(dir.Path("folder.ini"));
    EXPECT_FALSE(GetParam().write(dir.Path(GetParam().file).c_str()));
    EXPECT_EQ(ReadFile(path), kFixture);
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path("folder.ini")));
}

const FailedWriteCase kFailedWriteCases[] = {
    {"PathIsFolder", "folder.ini", [](const char* path) { return WriteNoIndex(path, true); }},
    {"FolderMissing", "missing/lexidor.ini",
     [](const char* path) { return WriteNoIndex(path, true); }},
    {"AddressWithLineBreak", "lexidor.ini",
     [](const char* path) { return AddServerEntry(path, "1\n[Evil]", "1"); }},
    {"PortWithLineBreak", "lexidor.ini",
     [](const char* path) { return AddServerEntry(path, "a", "1\r\n[Evil]"); }},
    {"NoAddress", "lexidor.ini",
     [](const char* path) { return AddServerEntry(path, nullptr, "1"); }},
    {"NoPort", "lexidor.ini", [](const char* path) { return AddServerEntry(path, "a", nullptr); }},
};

INSTANTIATE_TEST_SUITE_P(SettingsStorage, FailedWriteTest, ::testing::ValuesIn(kFailedWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lexidor
