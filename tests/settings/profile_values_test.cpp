/*
 * Checks how text from a settings document becomes integers and bounded strings. A table of texts
 * drives the integer conversion, direct calls cover the cutting of text to a buffer size, and the
 * last test holds a section object against the free functions that take the whole document, key by
 * key.
 */
#include "settings/profile_values.h"

#include <gtest/gtest.h>

#include <string>

namespace profile {
namespace {

struct IntCase {
    const char* name;
    // GoogleTest finds this by argument-dependent lookup, so a failure shows the case name and not
    // a dump of the struct.
    friend void PrintTo(const IntCase& c, std::ostream* out) { *out << c.name; }
    std::string text;
    int expected;
};

class ProfileIntTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(ProfileIntTest, ReadsLeadingNumber) {
    EXPECT_EQ(ProfileIntFromText(GetParam().text), GetParam().expected);
}

// Each name becomes part of a test name, so it must be unique and hold only letters and digits.
const IntCase kIntCases[] = {
    {"Zero", "0", 0},
    {"Positive", "2628", 2628},
    {"Negative", "-1", -1},
    {"NegativeCoordinate", "-1280", -1280},
    {"LeadingZeros", "007", 7},
    {"NumberThenText", "80abc", 80},
    {"NumberThenBlank", "12 34", 12},
    {"Largest", "32767", 32767},
    {"Smallest", "-32768", -32768},
    // Taken as 16 bits: a port above 32767 reads negative and converts back unchanged.
    {"WrapsAbove", "65535", -1},
    {"WrapsToZero", "65536", 0},
    {"WrapsBelow", "-32769", 32767},
    // Blanks and tabs before the number are passed over.
    {"LeadingBlank", " 7650", 7650},
    {"LeadingBlanksAndTab", "  \t42", 42},
    {"LeadingBlankThenMinus", " -3", -3},
    {"ManyDigits", "1234567890123456789012345", -8327},  // the number modulo 65536 is 57209
    // Not a number at all.
    {"Empty", "", 0},
    {"Letters", "webster", 0},
    {"MinusAlone", "-", 0},
    {"MinusThenLetters", "-x1", 0},
    {"DoubleMinus", "--5", 0},
    {"PlusSign", "+5", 0},
    {"Hexadecimal", "0x1F", 0},
    {"BlanksOnly", "   ", 0},
    {"BlankAfterMinus", "- 5", 0},
    {"LineFeedBeforeNumber", "\n5", 0},
};

INSTANTIATE_TEST_SUITE_P(Values, ProfileIntTest, ::testing::ValuesIn(kIntCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileTextForBuffer, CutsToBufferWithRoomForNul) {
    const std::string value(600, 'x');
    EXPECT_EQ(ProfileTextForBuffer(value, 512).size(), 511u);
    EXPECT_EQ(ProfileTextForBuffer("abc", 4), "abc");
    EXPECT_EQ(ProfileTextForBuffer("abc", 3), "ab");
    EXPECT_EQ(ProfileTextForBuffer("abc", 1), "");
    EXPECT_EQ(ProfileTextForBuffer("abc", 0), "");
    EXPECT_EQ(ProfileTextForBuffer("abc", -5), "");
    // The explicit length 5 keeps the NUL inside the string; built from the bare literal, it would
    // already end at "ab" and the cut would go untested.
    EXPECT_EQ(ProfileTextForBuffer(std::string("ab\0cd", 5), 512), "ab");
}

// A section read in one walk gives every key as the readers that walk the document for each.
TEST(ProfileSection, ReadsEveryKeyAsTheDocumentReadersDo) {
    // Lexidor appears twice, in different case and with blanks inside the brackets, with another
    // section between. server1 must come from the second part, not from [Other], and the first of
    // the two server0 lines wins.
    const IniDocument document = IniDocument::Parse(
        "\xEF\xBB\xBF[lexidor]\r\n"
        "nServers = 3\r\n"
        "SERVER0=first\r\n"
        "server0=second\r\n"
        "[Other]\r\n"
        "server1=elsewhere\r\n"
        "[ Lexidor ]\r\n"
        "server1=\"  quoted  \"\r\n"
        "port1= 2628 blanks\r\n"
        "; server2=comment\r\n"
        "server2\r\n"
        "long=" +
        std::string(600, 'x') + "\r\n");
    const ProfileSection section(document, "Lexidor");
    // port9 appears nowhere, so both readers must treat a missing key alike; -7 is no value in the
    // document, which makes a returned default recognisable.
    for (const char* key :
         {"nServers", "server0", "Server0", "server1", "port1", "server2", "port9", "long", ""}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(section.ReadInt(key, -7), ReadProfileInt(document, "Lexidor", key, -7));
        EXPECT_EQ(section.ReadText(key, 512), ReadProfileText(document, "Lexidor", key, 512));
    }
    // Agreement alone would also pass if both readers erred in the same way, so these pin actual
    // values.
    EXPECT_EQ(section.ReadText("server0", 512), "first");
    EXPECT_EQ(section.ReadText("server1", 512), "  quoted  ");
    EXPECT_EQ(section.ReadInt("port1", 0), 2628);
}

}  // namespace
}  // namespace profile
