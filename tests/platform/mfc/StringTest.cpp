#include <gtest/gtest.h>

#include "platform/mfc/String.h"

TEST(CStringFormat, FollowsPrintf) {
    CString name("abc");
    CString a, b, c, d;
    a.Format("%d|%5.2f|%-4s|%x", -12, 3.14159, "ab", 255);
    b.Format("%s=%s", name, std::string("std"));
    c.Format("%08.3lf %e", 1.5, 12345.678);
    d.Format("%c%%%u", 'Z', 42u);
    EXPECT_EQ(a, "-12| 3.14|ab  |ff");
    EXPECT_EQ(b, "abc=std");
    EXPECT_EQ(c, "0001.500 1.234568e+04");
    EXPECT_EQ(d, "Z%42");
}

TEST(CStringFormat, LongResultsAndAppend) {
    CString text;
    const std::string big(1000, 'x');
    text.Format("<%s>", big);
    EXPECT_EQ(text.GetLength(), 1002);
    text.AppendFormat("%d", 7);
    EXPECT_EQ(text.Right(3), "x>7");
}

TEST(CStringTokenize, SkipsDelimitersAndEndsWithMinusOne) {
    const CString text(",,a,bb;;c,");
    int position = 0;
    std::vector<std::string> tokens;
    for (CString token = text.Tokenize(",;", position); position != -1; token = text.Tokenize(",;", position))
        tokens.push_back(token.str());
    EXPECT_EQ(tokens, (std::vector<std::string>{"a", "bb", "c"}));

    position = 0;
    EXPECT_EQ(CString("").Tokenize(",", position), "");
    EXPECT_EQ(position, -1);
    position = 0;
    EXPECT_EQ(CString(",,,").Tokenize(",", position), "");
    EXPECT_EQ(position, -1);
}
