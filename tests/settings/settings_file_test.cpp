/*
 * Checks the functions that find and use a settings file in INI form: its path, the server list,
 * the window position, the no-INDEX flag and the word history. Apart from the path suite, the
 * table-driven suites write a row's text into a file in a ScratchFolder, call a function on it,
 * and compare the value read or the whole file text with the row. Comparing the whole text also
 * pins the order of new keys and the old entries left behind. Those leftovers matter because the
 * stored count, not the keys present, says how long a list is. DeleteStepByStep is a second,
 * simpler form of the delete, used to cross-check the real one.
 */
#include "settings/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "settings/ini_document.h"
#include "settings/profile_values.h"
#include "tests/support/scratch_folder.h"

namespace lexidor {

// GoogleTest finds this by argument-dependent lookup, which searches the namespace of
// WindowPosition but not the unnamed one below. It therefore has to stay out here, or a failed
// comparison would print raw bytes instead of coordinates.
void PrintTo(const WindowPosition& position, std::ostream* out) {
    *out << "(" << position.x << ", " << position.y << ")";
}

namespace {

using test_support::ReadFile;
using test_support::ScratchFolder;
using test_support::WriteFile;

// ---- Settings path ----

struct PathCase {
    const char* name;
    // Gives a failing case its short name in the test output. As a friend defined in the class it
    // is found through its argument's type; without it GoogleTest would dump the bytes of the
    // struct.
    friend void PrintTo(const PathCase& c, std::ostream* out) { *out << c.name; }
    std::string executable;
    std::string expected;
};

class MakeIniPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(MakeIniPathTest, FollowsRule) {
    const std::string path = MakeIniPath(GetParam().executable.c_str());
    EXPECT_EQ(path, GetParam().expected);
    // Strictly less, because the terminating NUL needs a place in a buffer of kIniPathSize too.
    // The empty result of the too-long cases passes as well.
    EXPECT_LT(path.size(), static_cast<size_t>(kIniPathSize));
}

// The rule is to cut the ending after the last dot of the file name, then append ".ini". The
// length limit applies to the result, not the input: "/" plus 250 letters plus ".ini" is 255
// characters and fits, while one letter more makes 256 and gives an empty path.
// FitsOnceEndingIsCut loses four characters and gains four, so it ends at 254.
const PathCase kPathCases[] = {
    {"NoDot", "/opt/lexidor/lexidor", "/opt/lexidor/lexidor.ini"},
    {"Ending", "/opt/lexidor/lexidor.bin", "/opt/lexidor/lexidor.ini"},
    {"UpperCaseEnding", "/opt/TOOLS/DICT.EXE", "/opt/TOOLS/DICT.ini"},
    {"LastOfSeveralDots", "/opt/lexidor/lexidor.old.bin", "/opt/lexidor/lexidor.old.ini"},
    {"DotAtEnd", "/opt/lexidor/lexidor.", "/opt/lexidor/lexidor.ini"},
    {"RelativeName", "lexidor.exe", "lexidor.ini"},
    // A dot before the file name is not an ending.
    {"DotInFolder", "/home/user/lexidor-0.8/bin/lexidor", "/home/user/lexidor-0.8/bin/lexidor.ini"},
    {"HiddenFile", "/opt/.lexidor", "/opt/.lexidor.ini"},
    {"NoPath", "", ""},
    // The result must fit the buffer with its NUL; when it cannot, there is no settings file.
    {"LongestThatFits", "/" + std::string(250, 'a'), "/" + std::string(250, 'a') + ".ini"},
    {"OneTooLong", "/" + std::string(251, 'a'), ""},
    {"FitsOnceEndingIsCut", "/" + std::string(249, 'a') + ".exe",
     "/" + std::string(249, 'a') + ".ini"},
    {"FarTooLong", "/" + std::string(4000, 'a') + ".exe", ""},
};

// The case name becomes part of the test name, so names in a table must be unique and made of
// letters, digits or underscores only. GoogleTest rejects others when it registers the tests. The
// same holds for the other tables here.
INSTANTIATE_TEST_SUITE_P(SettingsPath, MakeIniPathTest, ::testing::ValuesIn(kPathCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Compares file identity instead of path text, since one file can be reached by different paths.
// An inode number is unique only within its device, so both numbers have to match.
TEST(SettingsPath, ExecutablePathIsThisProgram) {
    struct stat mine {};
    struct stat found {};
    ASSERT_EQ(stat("/proc/self/exe", &mine), 0);
    const std::string path = ExecutablePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    ASSERT_EQ(stat(path.c_str(), &found), 0) << path;
    EXPECT_EQ(found.st_ino, mine.st_ino);
    EXPECT_EQ(found.st_dev, mine.st_dev);
}

// A missing file, and no path at all, read as all defaults; reading creates nothing.
TEST(SettingsDefaults, NoFile) {
    ScratchFolder dir;
    const std::string missing = dir.Path("lexidor.ini");
    // The cast gives the three list elements one common type; a bare nullptr would have a type of
    // its own and the list would not compile.
    for (const char* path : {missing.c_str(), "", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(path == nullptr ? "no path" : path);
        EXPECT_EQ(ReadServerCount(path), 0);
        EXPECT_EQ(ReadServerAddress(path, 0), "");
        EXPECT_EQ(ReadServerPort(path, 0), 0);
        EXPECT_EQ(ReadServerEntries(path).count, 0);
        EXPECT_EQ(ReadWindowPosition(path), std::nullopt);
        EXPECT_FALSE(ReadNoIndex(path));
        EXPECT_TRUE(ReadWordHistory(path).empty());
    }
    // Checked after all the readers have run with all three paths, so a file made by one of them
    // would show up here.
    EXPECT_EQ(dir.FileNames(), std::set<std::string>{});
}

// ---- Server entries ----

struct PortCase {
    const char* name;
    friend void PrintTo(const PortCase& c, std::ostream* out) { *out << c.name; }
    // Keeping nullptr apart from "" lets the table hold both a file without the key and a file
    // with the line "port0=".
    const char* stored;  // nullptr: no port0 key
    uint16_t expected;
};

class ServerPortTest : public ::testing::TestWithParam<PortCase> {};

TEST_P(ServerPortTest, ReadsAsUnsigned16Bit) {
    ScratchFolder dir;
    const std::string path = dir.Path("lexidor.ini");
    std::string text = "[Lexidor]\nnServers=1\nserver0=dict.example\n";
    if (GetParam().stored != nullptr) {
        text += "port0=" + std::string(GetParam().stored) + "\n";
    }
    WriteFile(path, text);
    EXPECT_EQ(ReadServerPort(path.c_str(), 0), GetParam().expected);
}

// A port is read as a leading number and then cut to 16 bits. So "2628x" stops at the letter, -1
// wraps to 65535, and 70000 becomes 70000 - 65536 = 4464. In the last row the quotes protect the
// blank from trimming, and the number conversion then skips it.
const PortCase kPortCases[] = {
    {"Number", "2628", 2628},
    {"Missing", nullptr, 0},
    {"Empty", "", 0},
    {"Letters", "webster", 0},
    {"NumberThenLetters", "2628x", 2628},
    {"Highest", "65535", 65535},
    {"Negative", "-1", 65535},
    {"BeyondSixteenBits", "70000", 4464},
    {"QuotedWithLeadingBlank", "\" 7650\"", 7650},
};

INSTANTIATE_TEST_SUITE_P(ServerEntries, ServerPortTest, ::testing::ValuesIn(kPortCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The writer keeps the blanks of a port typed with them; reading it back still gives its number.
TEST(ServerEntries, APortTypedWithBlanksReadsBackAsItsNumber) {
    ScratchFolder dir;
    const std::string path = dir.Path("lexidor.ini");
    EXPECT_TRUE(AddServerEntry(path.c_str(), "127.0.0.1", " 7650"));
    EXPECT_TRUE(AddServerEntry(path.c_str(), "127.0.0.1", "\t2628 "));
    EXPECT_EQ(ReadServerPort(path.c_str(), 0), 7650);
    EXPECT_EQ(ReadServerPort(path.c_str(), 1), 2628);
}

// The count is returned as stored, even when negative, and the address reader does not consult it:
// entries 0 and 1 are found although nServers is -2. Blanks around an unquoted value are dropped,
// a value of 600 characters is cut to 511, and an absent entry reads as empty.
TEST(ServerEntries, ReadsCountAndAddresses) {
    ScratchFolder dir;
    const std::string path = dir.Path("lexidor.ini");
    const std::string longAddress(600, 'h');
    WriteFile(path,
              "[Lexidor]\nnServers=-2\nserver0= dict.example \nserver1=" + longAddress + "\n");
    EXPECT_EQ(ReadServerCount(path.c_str()), -2);
    EXPECT_EQ(ReadServerAddress(path.c_str(), 0), "dict.example");
    EXPECT_EQ(ReadServerAddress(path.c_str(), 1), longAddress.substr(0, 511));
    EXPECT_EQ(ReadServerAddress(path.c_str(), 2), "");
}

// ---- The system-wide file's servers ----

const std::string kSystemServers =
    "[Lexidor]\r\nnServers=2\r\nserver0=127.0.0.1\r\nport0=765\r\nserver1=dict.example\r\n"
    "port1= 2628\r\n";

struct SystemServersCase {
    const char* name;
    friend void PrintTo(const SystemServersCase& c, std::ostream* out) { *out << c.name; }
    std::optional<std::string> userFile;  // nullopt: no file
    int expectedCount;
    std::vector<std::string> expectedAddresses;
};

class SystemServersTest : public ::testing::TestWithParam<SystemServersCase> {};

// What decides is whether the user's file has an nServers key. A file that lacks it, even one with
// a [Lexidor] section or server keys, leaves the system's two servers in force; nServers=0 is
// enough to hide them.
TEST_P(SystemServersTest, UserListWinsOnceItExists) {
    const SystemServersCase& c = GetParam();
    ScratchFolder dir;
    const std::string user = dir.Path("lexidor.ini"), system = dir.Path("system.ini");
    WriteFile(system, kSystemServers);
    if (c.userFile) {
        WriteFile(user, *c.userFile);
    }
    const ServerEntries entries = ReadServerEntries(user.c_str(), system.c_str());
    EXPECT_EQ(entries.count, c.expectedCount);
    EXPECT_EQ(entries.addresses, c.expectedAddresses);
    // Without a system-wide file, the user's file alone counts.
    EXPECT_EQ(ReadServerEntries(user.c_str(), "").count, ReadServerCount(user.c_str()));
}

// clang-format off
const SystemServersCase kSystemServersCases[] = {
    {"NoUserFile", std::nullopt, 2, {"127.0.0.1", "dict.example"}},
    {"UserFileWithHistoryOnly", "[Lexidor]\nxpos=3\n[LexidorWords]\nnWords=1\nw0=cat\n", 2,
     {"127.0.0.1", "dict.example"}},
    // Entries without their count are no list: nothing reads them.
    {"UserEntriesWithoutCount", "[Lexidor]\nserver0=mine\n", 2, {"127.0.0.1", "dict.example"}},
    {"UserList", "[Lexidor]\nnServers=1\nserver0=mine\nport0=1\n", 1, {"mine"}},
    // Every server deleted: the user's empty list stands, the system's do not come back.
    {"UserEmptyList", "[Lexidor]\nnServers=0\n", 0, {}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(ServerEntries, SystemServersTest, ::testing::ValuesIn(kSystemServersCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The first change copies the system's list, as text, into the user's file; later ones find
// the user's own list and copy nothing.
TEST(ServerEntries, AdoptSystemServersCopiesOnceAndKeepsTheRest) {
    ScratchFolder dir;
    const std::string user = dir.Path("lexidor.ini"), system = dir.Path("system.ini");
    WriteFile(system, kSystemServers);
    WriteFile(user, "[LexidorWords]\nnWords=1\nw0=cat\n");
    ASSERT_TRUE(AdoptSystemServers(user.c_str(), system.c_str()));
    // The user's file had no [Lexidor] section, so one is added after the existing text, set off
    // by a blank line. The entries come first and nServers last, the order in which new keys are
    // appended. Values pass through the reader on the way: the blank in "port1= 2628" and the
    // system file's CR LF endings are gone.
    EXPECT_EQ(ReadFile(user),
              "[LexidorWords]\nnWords=1\nw0=cat\n\n"
              "[Lexidor]\nserver0=127.0.0.1\nport0=765\nserver1=dict.example\nport1=2628\n"
              "nServers=2\n");
    // The added server takes index 2, right after the two copied ones. The system file is then
    // changed, so a second copy would be visible: "changed" would appear, or "third" would be
    // lost.
    ASSERT_TRUE(AddServerEntry(user.c_str(), "third", "1"));
    WriteFile(system, "[Lexidor]\nnServers=1\nserver0=changed\n");
    ASSERT_TRUE(AdoptSystemServers(user.c_str(), system.c_str()));
    EXPECT_EQ(ReadServerEntries(user.c_str(), system.c_str()).addresses,
              (std::vector<std::string>{"127.0.0.1", "dict.example", "third"}));
}

TEST(ServerEntries, AdoptWithoutSystemFileChangesNothing) {
    ScratchFolder dir;
    const std::string user = dir.Path("lexidor.ini");
    EXPECT_TRUE(AdoptSystemServers(user.c_str(), ""));
    EXPECT_TRUE(AdoptSystemServers(user.c_str(), dir.Path("missing.ini").c_str()));
    // A system-wide path whose file is gone reads as no servers: an empty list of the user's.
    EXPECT_EQ(ReadFile(user), "[Lexidor]\nnServers=0\n");
}

struct AddressCase {
    const char* name;
    friend void PrintTo(const AddressCase& c, std::ostream* out) { *out << c.name; }
    std::string text;
    std::string expected;  // server0's address
};

class ServerAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ServerAddressTest, ReadsAsText) {
    ScratchFolder dir;
    const std::string path = dir.Path("lexidor.ini");
    WriteFile(path, GetParam().text);
    EXPECT_EQ(ReadServerAddress(path.c_str(), 0), GetParam().expected);
}

// Section and key names match without regard to letter case, but the key must stand in the
// [Lexidor] section. Blanks around the value are trimmed while the one inside "webster host"
// stays, and a number comes back as its text.
const AddressCase kAddressCases[] = {
    {"Text", "; mine\n[Lexidor]\nserver0 = webster host\n", "webster host"},
    {"NumberAsText", "[Lexidor]\nserver0=-12\n", "-12"},
    {"NamesInOtherCase", "[LEXIDOR]\nSERVER0=dict.example\n", "dict.example"},
    {"MissingKey", "[Lexidor]\nserver1=dict.example\n", ""},
    {"KeyOfOtherSection", "[LexidorWords]\nserver0=dict.example\n", ""},
};

INSTANTIATE_TEST_SUITE_P(ServerEntries, ServerAddressTest, ::testing::ValuesIn(kAddressCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct AddCase {
    const char* name;
    friend void PrintTo(const AddCase& c, std::ostream* out) { *out << c.name; }
    std::string before;
    const char* address;
    const char* port;
    std::string after;
};

class AddServerEntryTest : public ::testing::TestWithParam<AddCase> {};

TEST_P(AddServerEntryTest, WritesFile) {
    ScratchFolder dir;
    const std::string path = dir.Path("lexidor.ini");
    // An empty text stands for no file at all, so the NoFile row also checks that the add creates
    // one.
    if (!GetParam().before.empty()) {
        WriteFile(path, GetParam().before);
    }
    // An add that is refused says so and leaves the file as it was.
    const bool refused = GetParam().after == GetParam().before;
    // The expected return value is derived from the row: equal texts before and after mean a
    // refusal. A row for an add that succeeds must therefore change the text.
    EXPECT_EQ(AddServerEntry(path.c_str(), GetParam().address, GetParam().port), !refused);
    EXPECT_EQ(ReadFile(path), GetParam().after);
}

// The new entry goes to the index given by the old count: with nServers=1 it becomes server1 and
// port1, and the count becomes 2. A key already there is overwritten in place, as in
// OverStaleKeys, and a new one is appended to the section. That is why nServers comes last only
// where the file did not have it. An address with a line break is refused, because its second part
// would be read back as a section header.
const AddCase kAddCases[] = {
    {"NoFile", "", "dict.example", "2628",
     "[Lexidor]\nserver0=dict.example\nport0=2628\nnServers=1\n"},
    {"AtCount", "[Lexidor]\nnServers=1\nserver0=a\nport0=1\n", "b", "2",
     "[Lexidor]\nnServers=2\nserver0=a\nport0=1\nserver1=b\nport1=2\n"},
    {"PortAsTyped", "[Lexidor]\nnServers=0\n", "dict.example", "web ster",
     "[Lexidor]\nnServers=1\nserver0=dict.example\nport0=web ster\n"},
    {"SameAddressAgain", "[Lexidor]\nnServers=1\nserver0=a\nport0=1\n", "a", "2",
     "[Lexidor]\nnServers=2\nserver0=a\nport0=1\nserver1=a\nport1=2\n"},
    {"OverStaleKeys", "[Lexidor]\nnServers=1\nserver0=A\nport0=1\nserver1=C\nport1=3\n", "D", "4",
     "[Lexidor]\nnServers=2\nserver0=A\nport0=1\nserver1=D\nport1=4\n"},
    // A negative count holds no entries, so the new entry is the first and is counted.
    {"NegativeCount", "[Lexidor]\nnServers=-3\n", "a", "1",
     "[Lexidor]\nnServers=1\nserver0=a\nport0=1\n"},
    {"FullCount", "[Lexidor]\nnServers=32767\n", "a", "1", "[Lexidor]\nnServers=32767\n"},
    {"AddressWithLineBreak", "[Lexidor]\nnServers=0\n", "a\n[Evil]", "1",
     "[Lexidor]\nnServers=0\n"},
};

INSTANTIATE_TEST_SUITE_P(ServerEntries, AddServerEntryTest, ::testing::ValuesIn(kAddCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct DeleteCase {
    const char* name;
    friend void PrintTo(const DeleteCase& c, std::ostream* out) { *out << c.name; }
    std::string before;
    const char* address;
    std::string after;
};

class DeleteServerEntriesTest : public ::testing::TestWithParam<DeleteCase> {};

TEST_P(DeleteServerEntriesTest, WritesFile) {
    ScratchFolder dir;
    const std::string path = dir.Path("lexidor.ini");
    WriteFile(path, GetParam().before);
    // The result is true even where no entry matches, so only the file text tells whether
    // something was deleted.
    EXPECT_TRUE(DeleteServerEntries(path.c_str(), GetParam().address));
    EXPECT_EQ(ReadFile(path), GetParam().after);
}

// kDeleteCases copies this string while globals are being initialized, which happens in order of
// definition within a source file, so it has to stay above that table.
const std::string kThree =
    "[Lexidor]\nnServers=3\nserver0=A\nport0=1\nserver1=B\nport1=2\nserver2=C\nport2=3\n";

// Survivors are moved down to the lowest free indexes and only nServers is lowered; keys past the
// new count stay as they were. In AddressTwice, B moves from 1 to 0 and C from 3 to 1, the count
// drops from 4 to 2, and the old server2 and server3 remain unread. A missing key travels as an
// empty value: in EntryWithEmptyAddressIsKept, server1 did not exist and ends up as "server1=",
// appended with its port.
const DeleteCase kDeleteCases[] = {
    // One entry holds the address: the others close up, the old last entry stays unread.
    {"MiddleOfThree", kThree, "B",
     "[Lexidor]\nnServers=2\nserver0=A\nport0=1\nserver1=C\nport1=3\nserver2=C\nport2=3\n"},
    {"FirstOfThree", kThree, "A",
     "[Lexidor]\nnServers=2\nserver0=B\nport0=2\nserver1=C\nport1=3\nserver2=C\nport2=3\n"},
    {"LastOfThree", kThree, "C",
     [] {
         std::string after = kThree;
         // The 10 is the length of "nServers=3". Deleting the last entry moves nothing, so the
         // count is the only text that changes.
         after.replace(after.find("nServers=3"), 10, "nServers=2");
         return after;
     }()},
    {"OnlyEntry", "[Lexidor]\nnServers=1\nserver0=A\nport0=1\n", "A",
     "[Lexidor]\nnServers=0\nserver0=A\nport0=1\n"},
    {"MissingPortTravelsAsEmpty", "[Lexidor]\nnServers=2\nserver0=A\nport0=1\nserver1=B\n", "A",
     "[Lexidor]\nnServers=1\nserver0=B\nport0=\nserver1=B\n"},
    {"EntryWithEmptyAddressIsKept", "[Lexidor]\nnServers=3\nserver0=A\nport0=1\nserver2=C\n", "C",
     "[Lexidor]\nnServers=2\nserver0=A\nport0=1\nserver2=C\nserver1=\nport1=\n"},
    {"LetterCaseCounts", kThree, "b", kThree},
    // Every entry with the address goes, and the count is what is left.
    {"AddressTwice",
     "[Lexidor]\nnServers=4\nserver0=A\nport0=1\nserver1=B\nport1=2\nserver2=A\nport2=3\n"
     "server3=C\nport3=4\n",
     "A",
     "[Lexidor]\nnServers=2\nserver0=B\nport0=2\nserver1=C\nport1=4\nserver2=A\nport2=3\n"
     "server3=C\nport3=4\n"},
    // Nothing holds the address: nothing changes.
    {"NotPresent", kThree, "D", kThree},
    {"NoAddress", kThree, "", kThree},
    {"NegativeCount", "[Lexidor]\nnServers=-1\nserver0=A\nport0=1\n", "A",
     "[Lexidor]\nnServers=-1\nserver0=A\nport0=1\n"},
    {"BeyondCount", "[Lexidor]\nnServers=1\nserver0=A\nport0=1\nserver1=B\nport1=2\n", "B",
     "[Lexidor]\nnServers=1\nserver0=A\nport0=1\nserver1=B\nport1=2\n"},
};

INSTANTIATE_TEST_SUITE_P(ServerEntries, DeleteServerEntriesTest, ::testing::ValuesIn(kDeleteCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The Servers dialog's steps, one value at a time, on the file's text: for a selected address
// held by exactly one entry, Delete must leave the very same file.
std::string DeleteStepByStep(const std::string& text, const std::string& selected) {
    profile::IniDocument document = profile::IniDocument::Parse(text);
    const auto read = [&document](const std::string& key) {
        return profile::ReadProfileText(document, "Lexidor", key, kValueSize);
    };
    const int count = profile::ReadProfileInt(document, "Lexidor", "nServers", 0);
    if (count > 1) {
        int w = 0;
        // r walks the old entries and w is the next index to fill. Since w never passes r, a write
        // cannot destroy an entry still to be read. Entries before the deleted one are written
        // back onto themselves, which still adds an empty port key where none was stored.
        for (int r = 0; r < count; ++r) {
            const std::string address = read("server" + std::to_string(r));
            if (selected == address) {
                continue;
            }
            document.Set("Lexidor", "server" + std::to_string(w), address);
            document.Set("Lexidor", "port" + std::to_string(w), read("port" + std::to_string(r)));
            ++w;
        }
    }
    // Subtracting one is right only when exactly one entry holds the address. For the AddressTwice
    // text it would give 3 instead of 2, which is why the comparison below is limited to addresses
    // held once.
    document.Set("Lexidor", "nServers", std::to_string(count - 1));
    return document.Serialize();
}

TEST(ServerEntries, DeleteMatchesStepByStepForSingleHolder) {
    struct Fixture {
        std::string text;
        std::vector<std::string> heldOnce;  // addresses held by exactly one entry
    };
    // The third text has gaps: server0 has no port, server2 is missing, and server9 lies beyond
    // the count of 4, so Z is not listed as held. Deleting B from it keeps A with an empty port,
    // moves the empty entry to index 1 and D with port 4 to index 2, and sets the count to 3.
    const Fixture fixtures[] = {
        {kThree, {"A", "B", "C"}},
        {"[Lexidor]\nnServers=1\nserver0=A\nport0=1\n", {"A"}},
        {"[Lexidor]\nnServers=4\nserver0=A\nserver1=B\nport1=x\nserver3=D\nport3=4\nserver9=Z\n",
         {"A", "B", "D"}},
        {"; mine\r\n[LEXIDOR]\r\nNSERVERS=2\r\nServer0=A\r\nPort0=1\r\nServer1=B\r\n", {"A", "B"}},
    };
    for (const Fixture& fixture : fixtures) {
        for (const std::string& selected : fixture.heldOnce) {
            SCOPED_TRACE(fixture.text + " without " + selected);
            ScratchFolder dir;
            const std::string ours = dir.Path("ours.ini");
            WriteFile(ours, fixture.text);
            EXPECT_TRUE(DeleteServerEntries(ours.c_str(), selected.c_str()));
            EXPECT_EQ(ReadFile(ours), DeleteStepByStep(fixture.text, selected));
            // Guards against agreement by inaction: if both sides left the text alone, the
            // comparison above would pass.
            EXPECT_NE(ReadFile(ours), fixture.text);
        }
    }
}

TEST(ServerEntries, LongAddressIsMatchedAsItReadsAndKeptWhole) {
    ScratchFolder dir;
    const std::string path = dir.Path("lexidor.ini");
    const std::string longA(600, 'a');
    const std::string longB(600, 'b');
    WriteFile(path,
              "[Lexidor]\nnServers=3\nserver0=" + longA + "\nserver1=x\nserver2=" + longB + "\n");
    // The caller only ever sees the first 511 characters of an address, so that cut form has to
    // select the entry. The entry that moves down, however, keeps its 600 characters: copying the
    // value as read would shorten it. Neither survivor had a port, so port0 and port1 are appended
    // empty.
    EXPECT_TRUE(DeleteServerEntries(path.c_str(), longA.substr(0, 511).c_str()));
    EXPECT_EQ(ReadFile(path), "[Lexidor]\nnServers=2\nserver0=x\nserver1=" + longB +
                                  "\nserver2=" + longB + "\nport0=\nport1=\n");
}

TEST(ServerEntries, AddAfterDeleteReplacesStaleKeys) {
    ScratchFolder dir;
    const std::string path = dir.Path("lexidor.ini");
    WriteFile(path, kThree);
    // The delete leaves the old server2=C and port2=3 behind with a count of 2. The add then
    // writes to index 2, so it must replace these values in place; appending would leave two
    // server2 keys.
    EXPECT_TRUE(DeleteServerEntries(path.c_str(), "B"));
    EXPECT_TRUE(AddServerEntry(path.c_str(), "D", "4"));
    EXPECT_EQ(
        ReadFile(path),
        "[Lexidor]\nnServers=3\nserver0=A\nport0=1\nserver1=C\nport1=3\nserver2=D\nport2=4\n");
}

// ---- Window position and no-INDEX option ----

struct PositionCase {
    const char* name;
    friend void PrintTo(const PositionCase& c, std::ostream* out) { *out << c.name; }
    std::string text;
    std::optional<WindowPosition> expected;
};

class WindowPositionTest : public ::testing::TestWithParam<PositionCase> {};

TEST_P(WindowPositionTest, Reads) {
    ScratchFolder dir;
    const std::string path = dir.Path("lexidor.ini");
    WriteFile(path, GetParam().text);
    EXPECT_EQ(ReadWindowPosition(path.c_str()), GetParam().expected);
}

// -1 serves as the mark for no position, so one coordinate that is missing or -1 discards both.
// Values are taken as signed 16-bit numbers, which makes 65535 the same as -1, while other
// negative values are valid. A key that is present but not a number reads as 0, not as missing.
const PositionCase kPositionCases[] = {
    {"Both", "[Lexidor]\nxpos=120\nypos=45\n", WindowPosition{120, 45}},
    {"Negative", "[Lexidor]\nxpos=-1280\nypos=-20\n", WindowPosition{-1280, -20}},
    {"Zero", "[Lexidor]\nxpos=0\nypos=0\n", WindowPosition{0, 0}},
    {"TextReadsZero", "[Lexidor]\nxpos=left\nypos=45\n", WindowPosition{0, 45}},
    {"OnlyX", "[Lexidor]\nxpos=120\n", std::nullopt},
    {"OnlyY", "[Lexidor]\nypos=45\n", std::nullopt},
    {"XIsMinusOne", "[Lexidor]\nxpos=-1\nypos=45\n", std::nullopt},
    {"YIsMinusOne", "[Lexidor]\nxpos=120\nypos=-1\n", std::nullopt},
    {"MinusOneIn16Bits", "[Lexidor]\nxpos=65535\nypos=45\n", std::nullopt},
    {"OtherSection", "[LexidorWords]\nxpos=120\nypos=45\n", std::nullopt},
    {"NamesInOtherCase", "[LEXIDOR]\nXPOS=-12\nYpos=45\n", WindowPosition{-12, 45}},
    {"BlanksAroundEquals", "[Lexidor]\nxpos = 2628\nypos\t=\t45\n", WindowPosition{2628, 45}},
    {"TextAfterBlankReadsZero", "[Lexidor]\nxpos = webster host\nypos=45\n", WindowPosition{0, 45}},
};

INSTANTIATE_TEST_SUITE_P(WindowPosition, WindowPositionTest, ::testing::ValuesIn(kPositionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WindowPosition, LeftEdgeAtMinusOneIsWrittenAndReadsAsNone) {
    ScratchFolder dir;
    const std::string path = dir.Path("lexidor.ini");
    // The writer does not refuse -1; it stores the value and the write succeeds, but the next read
    // finds no position. The write of -300 shows that this concerns the one value, not negative
    // coordinates in general.
    EXPECT_TRUE(WriteWindowPosition(path.c_str(), {-1, 40}));
    EXPECT_EQ(ReadFile(path), "[Lexidor]\nxpos=-1\nypos=40\n");
    EXPECT_EQ(ReadWindowPosition(path.c_str()), std::nullopt);
    EXPECT_TRUE(WriteWindowPosition(path.c_str(), {-300, 40}));
    EXPECT_EQ(ReadWindowPosition(path.c_str()), (WindowPosition{-300, 40}));
}

TEST(NoIndexOption, ReadsAnyNonZeroAsOnAndWritesOneOrZero) {
    ScratchFolder dir;
    const std::string path = dir.Path("lexidor.ini");
    const std::pair<const char*, bool> stored[] = {
        {"0", false}, {"1", true}, {"2", true}, {"-1", true}, {"yes", false}};
    // The text is read as a number, so "yes" counts as 0 and means off. The file left by the last
    // round, holding "yes", is then overwritten in place by the two writes.
    for (const auto& [text, on] : stored) {
        WriteFile(path, std::string("[Lexidor]\nnoINDEX=") + text + "\n");
        EXPECT_EQ(ReadNoIndex(path.c_str()), on) << text;
    }
    EXPECT_TRUE(WriteNoIndex(path.c_str(), true));
    EXPECT_EQ(ReadFile(path), "[Lexidor]\nnoINDEX=1\n");
    EXPECT_TRUE(WriteNoIndex(path.c_str(), false));
    EXPECT_EQ(ReadFile(path), "[Lexidor]\nnoINDEX=0\n");
}

// ---- Word history ----

std::string WordsFile(int nWords, const std::vector<std::string>& words) {
    // The count is passed separately from the words so that a test can make the two disagree. An
    // empty word still gets its line, such as "w1=", which differs from a key that is not there.
    std::string text = "[LexidorWords]\nnWords=" + std::to_string(nWords) + "\n";
    for (size_t n = 0; n < words.size(); ++n) {
        text += "w" + std::to_string(n) + "=" + words[n] + "\n";
    }
    return text;
}

std::vector<std::string> NumberedWords(int count) {
    std::vector<std::string> words;
    for (int n = 0; n < count; ++n) {
        words.push_back("word" + std::to_string(n));
    }
    return words;
}

struct HistoryCase {
    const char* name;
    friend void PrintTo(const HistoryCase& c, std::ostream* out) { *out << c.name; }
    std::string text;
    std::vector<std::string> expected;
};

class WordHistoryTest : public ::testing::TestWithParam<HistoryCase> {};

TEST_P(WordHistoryTest, Reads) {
    ScratchFolder dir;
    const std::string path = dir.Path("lexidor.ini");
    WriteFile(path, GetParam().text);
    EXPECT_EQ(ReadWordHistory(path.c_str()), GetParam().expected);
}

// Reading goes by nWords: keys past it are ignored, and without it the history is empty even if
// words are stored. Missing and empty words within the count are skipped, so the result can be
// shorter than nWords. The reader has no limit of its own, as the 80 words show; the limit of 50
// applies on saving.
const HistoryCase kHistoryCases[] = {
    {"InOrder", WordsFile(3, {"newest", "middle", "oldest"}), {"newest", "middle", "oldest"}},
    {"EmptyWordSkipped", WordsFile(3, {"a", "", "c"}), {"a", "c"}},
    {"MissingWordSkipped", WordsFile(3, {"a", "b"}), {"a", "b"}},
    {"KeysBeyondCountUnread", WordsFile(1, {"a", "b"}), {"a"}},
    {"NoUpperBound", WordsFile(80, NumberedWords(80)), NumberedWords(80)},
    {"NegativeCount", WordsFile(-5, {"a"}), {}},
    {"NoCount", "[LexidorWords]\nw0=a\n", {}},
    {"LongWordCut", WordsFile(1, {std::string(600, 'x')}), {std::string(511, 'x')}},
    {"NamesInOtherCase", "[lexidorwords]\nNWORDS=1\nW0=hello\n", {"hello"}},
};

INSTANTIATE_TEST_SUITE_P(WordHistory, WordHistoryTest, ::testing::ValuesIn(kHistoryCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WordHistory, EightyWordsSaveFiftyAndLeaveTheRest) {
    ScratchFolder dir;
    const std::string path = dir.Path("lexidor.ini");
    WriteFile(path, WordsFile(80, NumberedWords(80)));
    EXPECT_TRUE(WriteWordHistory(path.c_str(), ReadWordHistory(path.c_str())));
    std::string expected = WordsFile(80, NumberedWords(80));
    // The 9 is the length of "nWords=80". The first 50 words are rewritten with the same values
    // and w50 to w79 stay in the file beyond the count, so nothing else in the text differs.
    expected.replace(expected.find("nWords=80"), 9, "nWords=50");
    EXPECT_EQ(ReadFile(path), expected);
    EXPECT_EQ(ReadWordHistory(path.c_str()), NumberedWords(50));
}

TEST(WordHistory, EmptyWordClosesUpOnSave) {
    ScratchFolder dir;
    const std::string path = dir.Path("lexidor.ini");
    WriteFile(path, WordsFile(3, {"a", "", "c"}));
    EXPECT_TRUE(WriteWordHistory(path.c_str(), ReadWordHistory(path.c_str())));
    // Reading drops the empty word, so the save puts c at index 1 and sets the count to 2. The old
    // w2=c is left in place, which accounts for the second c.
    EXPECT_EQ(ReadFile(path), WordsFile(2, {"a", "c", "c"}));
}

TEST(WordHistory, SavesIntoNewFileAndLeavesOutUnstorableWords) {
    ScratchFolder dir;
    const std::string path = dir.Path("lexidor.ini");
    EXPECT_TRUE(WriteWordHistory(path.c_str(), {"one", "two\r\nthree", "  four ", "caf\xE9"}));
    // The word with a line break is left out, since it would split into two lines, and the words
    // after it close up, so the count is 3 and not 4. The quotes keep the outer blanks of "  four
    // ", which reading would otherwise trim. The byte E9 is stored unchanged, although alone it is
    // not valid UTF-8.
    EXPECT_EQ(ReadFile(path), "[LexidorWords]\nnWords=3\nw0=one\nw1=\"  four \"\nw2=caf\xE9\n");
    EXPECT_EQ(ReadWordHistory(path.c_str()),
              (std::vector<std::string>{"one", "  four ", "caf\xE9"}));
    EXPECT_TRUE(WriteWordHistory(path.c_str(), {}));
    EXPECT_EQ(ReadWordHistory(path.c_str()), std::vector<std::string>{});
}

}  // namespace
}  // namespace lexidor
