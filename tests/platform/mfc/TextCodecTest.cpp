/*
 * Checks the conversion between UTF-8 and GBK with literal byte strings. DecodeOutsideText keeps
 * valid UTF-8, drops a byte order mark and treats other bytes as GBK; EncodeGbk goes the other
 * way.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/mfc/TextCodec.h"

TEST(DecodeOutsideText, Utf8StaysAndGbkIsDecoded) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string expected;
    };
    // The byte order mark is a literal of its own because a hex escape would swallow the "abc"
    // after it as more digits. A cut character becomes U+FFFD, the bytes EF BF BD.
    const Case cases[] = {
        {"ascii", "G01 X1.5", "G01 X1.5"},
        {"utf-8", "切割 速度", "切割 速度"},
        {"utf-8 with byte order mark",
         "\xEF\xBB\xBF"
         "abc",
         "abc"},
        // "中文参数" in GBK.
        {"gbk", "\xD6\xD0\xCE\xC4\xB2\xCE\xCA\xFD", "中文参数"},
        {"gbk mixed with ascii", "X=\xCB\xD9\xB6\xC8;", "X=速度;"},
        // A GBK lead byte without its second byte at the end.
        {"gbk cut short", "ab\xD6", "ab\xEF\xBF\xBD"},
        {"empty", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ruviri::DecodeOutsideText(c.bytes), c.expected) << c.name;
}

TEST(IsValidUtf8, RejectsWhatIsNotUtf8) {
    EXPECT_TRUE(ruviri::IsValidUtf8("abc"));
    EXPECT_TRUE(ruviri::IsValidUtf8("\xF0\x9F\x98\x80"));
    EXPECT_FALSE(ruviri::IsValidUtf8("\xC0\xAF"));          // overlong
    EXPECT_FALSE(ruviri::IsValidUtf8("\xED\xA0\x80"));      // surrogate
    EXPECT_FALSE(ruviri::IsValidUtf8("\xE4\xB8"));          // cut short
    EXPECT_FALSE(ruviri::IsValidUtf8("\xD6\xD0\xCE\xC4"));  // GBK
}

TEST(EncodeGbk, Utf8BecomesGbkBytes) {
    struct Case {
        const char* name;
        std::string utf8;
        std::string gbk;
    };
    const Case cases[] = {
        {"ascii", "AB 12", "AB 12"},
        {"chinese", "中文参数", "\xD6\xD0\xCE\xC4\xB2\xCE\xCA\xFD"},
        {"mixed", "X=速度;", "X=\xCB\xD9\xB6\xC8;"},
        // An emoji has no GBK form: one '?' for the whole character.
        {"no gbk form",
         "a\xF0\x9F\x98\x80"
         "b",
         "a?b"},
        {"not utf-8",
         "a\xFF\xFE"
         "b",
         "a??b"},
        {"cut short", "a\xE4\xB8", "a??"},
        {"empty", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ruviri::EncodeGbk(c.utf8), c.gbk) << c.name;
    // Mixed text has to survive the way there and back.
    EXPECT_EQ(ruviri::DecodeGbk(ruviri::EncodeGbk("切割 速度")), "切割 速度");
}
