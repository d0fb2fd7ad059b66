// The 7-bit form of dictionary and request text, and case folding.
#include "server/text/ascii_text.h"

#include <gtest/gtest.h>

namespace websterd {
namespace {

TEST(AsciiTextTest, SpellsEveryCharacterInSevenBits) {
    struct Case {
        std::string text;
        const char* ascii;
    };
    const Case cases[] = {
        // plain text and the tab pass; other controls, NUL and DEL go
        {"plain text, 42!", "plain text, 42!"},
        {"a\tb", "a\tb"},
        {std::string("a\0b\x01\x1F\x7F"
                     "c\r\n",
                     9),
         "abc"},
        // UTF-8
        {"caf\xC3\xA9", "cafe"},
        {"\xC3\x86sir", "AEsir"},
        {"Stra\xC3\x9F"
         "e",
         "Strasse"},
        {"\xC5\x93uvre \xC5\x81\xC3\xB3"
         "d\xC5\xBA",
         "oeuvre Lodz"},
        {"a\xE2\x80\x94"
         "b \xE2\x80\x9Cq\xE2\x80\x9D \xE2\x80\xA6",
         "a--b \"q\" ..."},
        {"\xC2\xBD \xC2\xA9 \xC2\xB0", "1/2 (c) deg"},
        {"\xE2\x82\xAC"
         "5",
         "EUR5"},
        {"\xE6\x97\xA5x\xF0\x9F\x98\x80y\xCC\x81", "xy"},  // no ASCII spelling: dropped
        // bytes that are not UTF-8 are read as Windows-1252
        {"na\xEFve", "naive"},
        {"\x93quoted\x94 \x96 \x80", "\"quoted\" - EUR"},
        {"\x81\x8D\x8F\x90\x9D", ""},     // holes of the code page
        {"\xC3", "A"},                    // a lead byte at the end
        {"\xC3\x28", "A("},               // a lead byte without its continuation
        {"\xE2\x82", "a,"},               // a cut-off sequence: two Windows-1252 bytes
        {"\xC0\xAF", "A-"},               // an overlong form: two Windows-1252 bytes
        {"\xED\xA0\x80", "i EUR"},        // a surrogate: three Windows-1252 bytes
        {"\xF4\x90\x80\x80", "oEUREUR"},  // past U+10FFFF: four, one a hole
        {"\xFF\xFE", "yth"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToAscii(c.text), c.ascii) << c.text;
    }
}

TEST(AsciiTextTest, ResultNeverHoldsLineBreaksNulOrHighBytes) {
    std::string everyByte;
    for (int byte = 0; byte < 256; ++byte) {
        everyByte.push_back(static_cast<char>(byte));
        everyByte.push_back('x');
    }
    for (const char c : ToAscii(everyByte)) {
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_TRUE(byte == '\t' || (byte >= 0x20 && byte < 0x7F)) << int(byte);
    }
}

TEST(AsciiTextTest, FoldsOnlyAsciiLetters) {
    EXPECT_EQ(FoldCase("ApPlE Pie-9 [Z]@"), "apple pie-9 [z]@");
    EXPECT_EQ(FoldCase("\xC3\x89"), "\xC3\x89");
}

}  // namespace
}  // namespace websterd
