// Text bodies on the wire, byte for byte: line ends, doubled periods, the closing period, lines
// cut to the DICT limit and the MIME header.
#include "server/dict/reply_text.h"

#include <gtest/gtest.h>

#include <string>

namespace websterd {
namespace {

struct BodyCase {
    const char* name;
    std::string text;
    std::string wire;
};

std::string Body(std::string_view text, TextHeader header = TextHeader::kNone) {
    std::string reply;
    AppendTextBody(reply, text, header);
    return reply;
}

TEST(ReplyTextTest, FramesTextBodies) {
    const BodyCase cases[] = {
        {"lines", "cat\n  n 1: a feline\n", "cat\r\n  n 1: a feline\r\n.\r\n"},
        {"last line without LF", "cat\nfeline", "cat\r\nfeline\r\n.\r\n"},
        {"empty lines kept", "a\n\nb\n", "a\r\n\r\nb\r\n.\r\n"},
        {"nothing", "", ".\r\n"},
        {"CR LF in the text", "a\r\nb\r\n", "a\r\nb\r\n.\r\n"},
        {"a lone CR and NUL left out", std::string("a\rb\0c\n", 6), "abc\r\n.\r\n"},
        // A period that opens a line is doubled, so that no line of text reads as the end.
        {"period alone", "a\n.\nb\n", "a\r\n..\r\nb\r\n.\r\n"},
        {"period first", ".hidden\n", "..hidden\r\n.\r\n"},
        {"period inside", "a.b\n", "a.b\r\n.\r\n"},
        {"period after a NUL", std::string("\0.\n", 3), "..\r\n.\r\n"},
        {"UTF-8 as it stands", "na\xC3\xAFve\n", "na\xC3\xAFve\r\n.\r\n"},
    };
    for (const BodyCase& test : cases) {
        EXPECT_EQ(Body(test.text), test.wire) << test.name;
    }
}

TEST(ReplyTextTest, CutsLongLinesAtCharacterBoundaries) {
    // 1021 bytes of text fit: with a doubled period and CR LF that makes 1024.
    const std::string fits(1021, 'x');
    EXPECT_EQ(Body(fits), fits + "\r\n.\r\n");
    EXPECT_EQ(Body("." + std::string(1020, 'x')), ".." + std::string(1020, 'x') + "\r\n.\r\n");
    EXPECT_EQ(Body(std::string(1022, 'x')), std::string(1021, 'x') + "\r\nx\r\n.\r\n");
    // A two-byte letter across the limit goes whole to the next line.
    const std::string across = std::string(1020, 'x') + "\xC3\xA6" + "y";
    EXPECT_EQ(Body(across), std::string(1020, 'x') + "\r\n\xC3\xA6y\r\n.\r\n");
    // The rest of a cut line that opens with a period is stuffed too.
    EXPECT_EQ(Body(std::string(1021, 'x') + ".z"), std::string(1021, 'x') + "\r\n..z\r\n.\r\n");
    for (const char* text : {"a", "x"}) {
        const std::string wire = Body(std::string(5000, *text));
        for (size_t at = 0, end; (end = wire.find("\r\n", at)) != std::string::npos; at = end + 2) {
            EXPECT_LE(end + 2 - at, kMaxDictLineLength);
        }
    }
}

TEST(ReplyTextTest, MimeHeaderOpensTheBody) {
    EXPECT_EQ(Body("cat\n", TextHeader::kMime),
              "Content-type: text/plain; charset=utf-8\r\n"
              "Content-transfer-encoding: 8bit\r\n"
              "\r\n"
              "cat\r\n.\r\n");
    std::string reply;
    AppendStatusLine(reply, "250 ok");
    EXPECT_EQ(reply, "250 ok\r\n");
}

}  // namespace
}  // namespace websterd
