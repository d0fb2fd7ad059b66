// A DICT reply's class, by the status code it opens with, for the codes no tiny dictionary
// brings about in a session (a server unavailable, no databases or strategies), and replies
// that open with no code at all.
#include "server/dict/reply_result.h"

#include <gtest/gtest.h>

namespace websterd {
namespace {

TEST(DictResultOfTest, ClassesEachStatusCode) {
    struct Case {
        const char* reply;
        DictResult result;
    };
    const Case cases[] = {
        {"150 2 definitions retrieved\r\n151 ...", DictResult::kFound},
        {"152 1 matches found\r\n", DictResult::kFound},
        {"110 2 databases present\r\n", DictResult::kOk},
        {"250 ok\r\n", DictResult::kOk},
        {"221 closing connection\r\n", DictResult::kOk},
        {"552 no match\r\n", DictResult::kNoMatch},
        {"550 invalid database\r\n", DictResult::kNoDatabase},
        {"554 no databases present\r\n", DictResult::kNoDatabase},
        {"551 invalid strategy\r\n", DictResult::kNoStrategy},
        {"555 no strategies available\r\n", DictResult::kNoStrategy},
        {"500 line too long\r\n", DictResult::kSyntax},
        {"501 syntax error\r\n", DictResult::kSyntax},
        {"502 command not implemented\r\n", DictResult::kNotImplemented},
        {"503 command parameter not implemented\r\n", DictResult::kNotImplemented},
        {"420 server temporarily unavailable\r\n", DictResult::kUnavailable},
        {"421 shutting down\r\n", DictResult::kUnavailable},
        {"530 access denied\r\n", DictResult::kError},
        {"", DictResult::kError},
        {"25", DictResult::kError},
        {"2500 ok\r\n", DictResult::kError},
        {"ok\r\n", DictResult::kError},
        {"-50 no\r\n", DictResult::kError},
    };
    for (const Case& one : cases) {
        EXPECT_EQ(Label(DictResultOf(one.reply)), Label(one.result)) << one.reply;
    }
}

}  // namespace
}  // namespace websterd
