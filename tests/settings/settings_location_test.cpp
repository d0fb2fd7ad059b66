#include "settings/settings_location.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "settings/settings_file.h"
#include "tests/support/scratch_folder.h"

namespace lexidor {
namespace {

using test_support::ScratchFolder;
using test_support::WriteFile;

constexpr BesideExecutable kWritable = BesideExecutable::kWritable;
constexpr BesideExecutable kNotWritable = BesideExecutable::kNotWritable;
constexpr BesideExecutable kInstalledFolder = BesideExecutable::kInstalled;

// ---- The rule on gathered facts ----

struct ChoiceCase {
    const char* name;
    friend void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.name; }
    std::string beside;
    BesideExecutable writable;
    std::string configHome;
    std::string home;
    std::string expected;
};

class ChooseSettingsFileTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ChooseSettingsFileTest, FollowsRule) {
    const ChoiceCase& c = GetParam();
    EXPECT_EQ(ChooseSettingsFile(c.beside, c.writable, UserFolders{c.configHome, c.home}),
              c.expected);
}

const std::string kInstalled = "/usr/bin/lexidor.ini";
const std::string kLongFolder = "/" + std::string(234, 'c');  // its settings path: 255 bytes

// clang-format off
const ChoiceCase kChoiceCases[] = {
    // A build tree or a portable copy keeps its file beside the executable.
    {"WritableBeside", "/home/ann/lexidor/lexidor.ini", kWritable, "/home/ann/cfg", "/home/ann",
     "/home/ann/lexidor/lexidor.ini"},
    // An installed program's folder belongs to the system.
    {"InstalledUsesConfigHome", kInstalled, kNotWritable, "/home/ann/cfg", "/home/ann",
     "/home/ann/cfg/lexidor/lexidor.ini"},
    {"ConfigHomeUnset", kInstalled, kNotWritable, "", "/home/ann",
     "/home/ann/.config/lexidor/lexidor.ini"},
    {"RelativeConfigHomeIgnored", kInstalled, kNotWritable, "cfg", "/home/ann",
     "/home/ann/.config/lexidor/lexidor.ini"},
    {"TrailingSlashKept", kInstalled, kNotWritable, "/cfg/", "", "/cfg//lexidor/lexidor.ini"},
    // With no folder of the user's own, a file beside the executable can at least be read.
    {"NoUserFolders", kInstalled, kNotWritable, "", "", kInstalled},
    {"RelativeHomeOnly", kInstalled, kNotWritable, "", "ann", kInstalled},
    // An executable path too long for a settings path beside it.
    {"NoPathBeside", "", kWritable, "", "/home/ann", "/home/ann/.config/lexidor/lexidor.ini"},
    // The user's path has to fit the settings path's buffer as well.
    {"UserPathLongestThatFits", "", kNotWritable, kLongFolder, "",
     kLongFolder + "/lexidor/lexidor.ini"},
    {"UserPathOneTooLong", kInstalled, kNotWritable, kLongFolder + "c", "", kInstalled},
    // In the folder it was installed into, the program never writes beside itself, whoever
    // runs it; with no folder of the user's it has no file at all.
    {"InstalledFolder", kInstalled, kInstalledFolder, "/root/cfg", "/root",
     "/root/cfg/lexidor/lexidor.ini"},
    {"InstalledFolderWithoutUserFolders", kInstalled, kInstalledFolder, "", "", ""},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(SettingsLocation, ChooseSettingsFileTest,
                         ::testing::ValuesIn(kChoiceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Facts from real folders ----

TEST(SettingsLocation, WritableFolderKeepsFileBeside) {
    ScratchFolder dir;
    EXPECT_EQ(ProbeBesideExecutable(dir.Path("lexidor.ini")), kWritable);
    WriteFile(dir.Path("lexidor.ini"), "[Lexidor]\r\nnServers=0\r\n");
    EXPECT_EQ(ProbeBesideExecutable(dir.Path("lexidor.ini")), kWritable);
}

TEST(SettingsLocation, MissingFolderIsNotWritable) {
    ScratchFolder dir;
    EXPECT_EQ(ProbeBesideExecutable(dir.Path("gone/lexidor.ini")), kNotWritable);
}

// A read-only folder, a link in it to a file in a writable one included: the lock goes beside
// the link.
TEST(SettingsLocation, ReadOnlyFolderIsNotWritable) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "every folder is writable to root";
    }
    ScratchFolder dir;
    const std::string folder = dir.Path("bin");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    WriteFile(dir.Path("real.ini"), "");
    ASSERT_EQ(symlink(dir.Path("real.ini").c_str(), (folder + "/linked.ini").c_str()), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    EXPECT_EQ(ProbeBesideExecutable(folder + "/lexidor.ini"), kNotWritable);
    EXPECT_EQ(ProbeBesideExecutable(folder + "/linked.ini"), kNotWritable);
    chmod(folder.c_str(), 0755);
}

// A link beside the executable is written where it points; a dangling one is replaced itself.
TEST(SettingsLocation, LinkCountsByItsTarget) {
    ScratchFolder dir;
    WriteFile(dir.Path("real.ini"), "");
    ASSERT_EQ(symlink(dir.Path("real.ini").c_str(), dir.Path("lexidor.ini").c_str()), 0);
    EXPECT_EQ(ProbeBesideExecutable(dir.Path("lexidor.ini")), kWritable);
    ASSERT_EQ(symlink(dir.Path("nowhere/real.ini").c_str(), dir.Path("dangling.ini").c_str()), 0);
    EXPECT_EQ(ProbeBesideExecutable(dir.Path("dangling.ini")), kWritable);
}

// The install folder as built, against where the executable is.
TEST(SettingsLocation, InInstallFolder) {
    ScratchFolder dir;
    ASSERT_EQ(mkdir(dir.Path("bin").c_str(), 0755), 0);
    ASSERT_EQ(symlink(dir.Path("bin").c_str(), dir.Path("linked-bin").c_str()), 0);
    const std::string program = dir.Path("bin/lexidor");
    struct Case {
        const char* name;
        std::string executable;
        std::string installFolder;
        bool expected;
    };
    const Case cases[] = {
        {"SameFolder", program, dir.Path("bin"), true},
        {"TrailingSlash", program, dir.Path("bin/"), true},
        {"FolderThroughLink", program, dir.Path("linked-bin"), true},
        {"OtherFolder", dir.Path("lexidor"), dir.Path("bin"), false},
        {"Subfolder", dir.Path("bin/sub/lexidor"), dir.Path("bin"), false},
        {"NoInstallFolder", program, "", false},
        {"RelativeInstallFolder", "bin/lexidor", "bin", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InInstallFolder(c.executable, c.installFolder), c.expected) << c.name;
    }
}

// The system-wide file: the first of the XDG configuration folders that holds one.
TEST(SettingsLocation, SystemSettingsFile) {
    ScratchFolder dir;
    for (const char* folder : {"a/lexidor", "b/lexidor", "c/lexidor/lexidor.ini", "rel"}) {
        std::filesystem::create_directories(dir.Path(folder));
    }
    WriteFile(dir.Path("a/lexidor/lexidor.ini"), "");
    WriteFile(dir.Path("b/lexidor/lexidor.ini"), "");
    const std::string a = dir.Path("a"), b = dir.Path("b"), c = dir.Path("c");
    const std::string none = dir.Path("none");
    struct Case {
        const char* name;
        std::string configDirs;
        std::string expected;
    };
    const Case cases[] = {
        {"FirstHoldingOne", none + ":" + b + ":" + a, b + "/lexidor/lexidor.ini"},
        {"OneFolder", a, a + "/lexidor/lexidor.ini"},
        {"EmptyEntriesPassedBy", "::" + a, a + "/lexidor/lexidor.ini"},
        {"FolderInTheFilesPlace", c + ":" + a, a + "/lexidor/lexidor.ini"},
        {"RelativeFolderPassedBy", "rel:" + a, a + "/lexidor/lexidor.ini"},
        {"NoneHoldsOne", none + ":" + c, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SystemSettingsFile(c.configDirs), c.expected) << c.name;
    }
}

// The running program: an executable in a writable folder keeps its file beside it; one in a
// missing (so unwritable) folder gets the user's file, whose folders are made at once.
class LocateSettingsFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"XDG_CONFIG_HOME", "HOME"}) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value == nullptr ? std::nullopt : std::optional(value));
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            value ? setenv(name, value->c_str(), 1) : unsetenv(name);
        }
    }

  private:
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(LocateSettingsFileTest, BesideWritableExecutable) {
    ScratchFolder dir;
    setenv("XDG_CONFIG_HOME", dir.Path("config").c_str(), 1);
    EXPECT_EQ(LocateSettingsFile(dir.Path("lexidor")), dir.Path("lexidor.ini"));
    EXPECT_EQ(dir.FileNames(), std::set<std::string>{});
}

TEST_F(LocateSettingsFileTest, UserFileWhenBesideCannotBeWritten) {
    ScratchFolder dir;
    setenv("XDG_CONFIG_HOME", dir.Path("config").c_str(), 1);
    const std::string chosen = LocateSettingsFile(dir.Path("gone/lexidor"));
    EXPECT_EQ(chosen, dir.Path("config/lexidor/lexidor.ini"));
    struct stat info {};
    ASSERT_EQ(stat(dir.Path("config/lexidor").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // The file itself is made by the first write.
    EXPECT_NE(stat(chosen.c_str(), &info), 0);
    EXPECT_TRUE(WriteWindowPosition(chosen.c_str(), {10, 20}));
    EXPECT_EQ(ReadWindowPosition(chosen.c_str()), (WindowPosition{10, 20}));
}

// Installed where it was built to be, the program keeps its settings out of that folder even
// when it could write there (root can write every folder).
TEST_F(LocateSettingsFileTest, UserFileInWritableInstallFolder) {
    ScratchFolder dir;
    ASSERT_EQ(mkdir(dir.Path("bin").c_str(), 0755), 0);
    setenv("XDG_CONFIG_HOME", dir.Path("config").c_str(), 1);
    EXPECT_EQ(LocateSettingsFile(dir.Path("bin/lexidor"), dir.Path("bin")),
              dir.Path("config/lexidor/lexidor.ini"));
    // A copy of it elsewhere is a portable one.
    EXPECT_EQ(LocateSettingsFile(dir.Path("lexidor"), dir.Path("bin")), dir.Path("lexidor.ini"));
}

TEST_F(LocateSettingsFileTest, HomeConfigWhenConfigHomeUnset) {
    ScratchFolder dir;
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", dir.Path("ann").c_str(), 1);
    EXPECT_EQ(LocateSettingsFile(dir.Path("gone/lexidor")),
              dir.Path("ann/.config/lexidor/lexidor.ini"));
}

}  // namespace
}  // namespace lexidor
