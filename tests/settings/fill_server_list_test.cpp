/*
 * Checks which messages a list control receives when it is filled from the server addresses in a
 * settings file. Each case writes its text to a new scratch file, or writes none, and runs
 * FillServerList once with the list box messages and once with the combo box ones. A recording
 * control keeps what was sent, and the test compares both the return value and the exact sequence.
 */
#include "settings/fill_server_list.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/scratch_folder.h"

namespace lexidor {
namespace {

using test_support::ScratchFolder;
using test_support::WriteFile;

using Messages = std::vector<std::pair<unsigned, std::string>>;

// Keeps the messages in the order they arrive. The text is copied into a string, so it can be
// compared after the call whatever becomes of the sender's buffer.
class RecordingList : public ListControl {
  public:
    void SendListMessage(unsigned message, const char* text) override {
        messages.emplace_back(message, text);
    }
    Messages messages;
};

struct FillCase {
    const char* name;
    friend void PrintTo(const FillCase& c, std::ostream* out) { *out << c.name; }
    std::optional<std::string> text;  // nullopt: no settings file
    // Zero when the count is missing, zero or not a number, otherwise 1. It does not tell whether
    // a line was added: a negative count and a list of empty addresses both give 1.
    int result;
    std::vector<std::string> shown;
};

class FillServerListTest : public ::testing::TestWithParam<FillCase> {};

// Both kinds of list get the same lines, each after its own reset message.
TEST_P(FillServerListTest, ResetsThenAddsAddresses) {
    ScratchFolder dir;
    const std::string path = dir.Path("lexidor.ini");
    if (GetParam().text) {
        WriteFile(path, *GetParam().text);
    }
    for (const auto& [add, reset] :
         {std::pair{LB_ADDSTRING, LB_RESETCONTENT}, std::pair{CB_ADDSTRING, CB_RESETCONTENT}}) {
        RecordingList list;
        EXPECT_EQ(FillServerList(list, add, path.c_str()), GetParam().result);
        // The reset comes first even when no address follows, so lines from an earlier fill do not
        // stay behind.
        Messages expected = {{reset, ""}};
        for (const std::string& address : GetParam().shown) {
            expected.emplace_back(add, address);
        }
        EXPECT_EQ(list.messages, expected);
    }
}

// The count decides which keys are read, and the index decides the order, not the place in the
// file. An empty address is skipped without ending the list, and a text of 600 characters is cut
// to 511.
const FillCase kFillCases[] = {
    {"NoFile", std::nullopt, 0, {}},
    {"NoCount", "[Lexidor]\nserver0=a\n", 0, {}},
    {"ZeroCount", "[Lexidor]\nnServers=0\nserver0=a\n", 0, {}},
    {"InIndexOrder",
     "[Lexidor]\nnServers=3\nserver2=c\nserver0=a\nserver1=b\n",
     1,
     {"a", "b", "c"}},
    {"GapLeavesNoLine", "[Lexidor]\nnServers=3\nserver0=a\nserver1=\nserver2=c\n", 1, {"a", "c"}},
    {"AllEmptyStillCounts", "[Lexidor]\nnServers=2\nserver0=\n", 1, {}},
    {"NegativeCount", "[Lexidor]\nnServers=-1\nserver0=a\n", 1, {}},
    {"BeyondCountUnread", "[Lexidor]\nnServers=1\nserver0=a\nserver1=b\n", 1, {"a"}},
    {"DuplicatesShownTwice", "[Lexidor]\nnServers=2\nserver0=a\nserver1=a\n", 1, {"a", "a"}},
    {"CountAsText", "[Lexidor]\nnServers=two\nserver0=a\n", 0, {}},
    {"LongAddressCut",
     "[Lexidor]\nnServers=1\nserver0=" + std::string(600, 'h') + "\n",
     1,
     {std::string(511, 'h')}},
};

INSTANTIATE_TEST_SUITE_P(FillServerList, FillServerListTest, ::testing::ValuesIn(kFillCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lexidor
