/*
 * Pins down CString and the text-to-number functions by exact results: formatting, searching,
 * cutting, editing, comparing and buffer access. Positions count bytes from 0, and a failed search
 * answers -1. Most edits change the string in place and return a count or the new length, so the
 * tests that need the old text again work on a copy. One test switches the C library's numeric
 * locale for the whole process and must put it back.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "platform/mfc/Exception.h"
#include "platform/mfc/String.h"

TEST(CStringFormat, FollowsPrintf) {
    const CString name("abc");
    struct Case {
        CString actual;
        const char* expected;
    };
    CString a, b, c, d, e;
    a.Format("%d|%5.2f|%-4s|%x", -12, 3.14159, "ab", 255);
    // A CString and a std::string both go straight into %s without a cast.
    b.Format("%s=%s", name, std::string("std"));
    c.Format("%08.3lf %e", 1.5, 12345.678);
    d.Format("%c%%%u", 'Z', 42u);
    e.Format("%.3f %g %s", 2.0f, 0.0001, "");
    // Width counts the whole number: %5.2f turns 3.14159 into " 3.14", and %08.3lf fills 1.5 with
    // zeros to the eight characters "0001.500".
    const Case cases[] = {{a, "-12| 3.14|ab  |ff"},
                          {b, "abc=std"},
                          {c, "0001.500 1.234568e+04"},
                          {d, "Z%42"},
                          {e, "2.000 0.0001 "}};
    for (const Case& item : cases)
        EXPECT_EQ(item.actual, item.expected);
}

TEST(CStringFormat, LongResultsAndAppend) {
    CString text;
    // The result is 1000 characters plus the two brackets, 1002; the appended digit makes it 1003.
    const std::string big(1000, 'x');
    text.Format("<%s>", big);
    EXPECT_EQ(text.GetLength(), 1002);
    text.AppendFormat("%d", 7);
    EXPECT_EQ(text.Right(3), "x>7");
    text.Format("%s", text);  // the argument is the text being replaced
    EXPECT_EQ(text.GetLength(), 1003);
}

// Parameter files must read and write the same whatever the system's locale is.
TEST(CStringFormat, NumbersIgnoreADecimalCommaLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the text it returned.
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.utf8")) {
        GTEST_SKIP() << "no decimal-comma locale installed";
    }
    char probe[32];
    // Proves that the C library itself now prints a comma. Otherwise the results below would pass
    // without testing anything.
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    const bool commaActive = std::string(probe) == "1,5";

    CString text;
    text.Format("%.3f;%g", 1.25, 0.5);
    const double parsed = _ttof("2.75");
    const double parsedWithSpace = CStringToDouble("  -1.5e2xyz");
    char* end = nullptr;
    const double prefix = _tcstod("3.5,7", &end);
    // The conversions ran under the comma locale, and their results are checked only after it is
    // restored, because the locale is shared with the other tests in the process.
    std::setlocale(LC_NUMERIC, saved.c_str());

    EXPECT_TRUE(commaActive) << "the locale did not switch the C library to a decimal comma";
    EXPECT_EQ(text, "1.250;0.5");
    EXPECT_EQ(parsed, 2.75);
    EXPECT_EQ(parsedWithSpace, -150.0);
    EXPECT_EQ(prefix, 3.5);
    // The point was read as the decimal sign and the comma ended the number, so the rest is ",7".
    EXPECT_STREQ(end, ",7");
}

TEST(CStringConvert, TextToNumberRules) {
    EXPECT_EQ(_ttof("   12.5abc"), 12.5);
    EXPECT_EQ(_ttof("abc"), 0.0);
    EXPECT_EQ(_ttof(nullptr), 0.0);
    EXPECT_EQ(_ttoi(" 42x"), 42);
    EXPECT_EQ(_ttoi("-7"), -7);
    EXPECT_EQ(_ttoi(nullptr), 0);
    // Values too large for an int stop at its limits instead of wrapping. The lower limit is
    // written as a subtraction because 2147483648 alone does not fit an int.
    EXPECT_EQ(_ttoi("99999999999"), 2147483647);
    EXPECT_EQ(_ttoi("-99999999999"), -2147483647 - 1);
}

TEST(CStringTokenize, SkipsDelimitersAndEndsWithMinusOne) {
    const CString text(",,a,bb;;c,");
    int position = 0;
    std::vector<std::string> tokens;
    std::vector<int> positions;
    // The loop ends on the position, not on an empty token. After a token the position stands one
    // past its delimiter: "a" ends at 3 and gives 4, "bb" gives 7, "c" gives 10.
    for (CString token = text.Tokenize(",;", position); position != -1;
         token = text.Tokenize(",;", position)) {
        tokens.push_back(token.str());
        positions.push_back(position);
    }
    EXPECT_EQ(tokens, (std::vector<std::string>{"a", "bb", "c"}));
    EXPECT_EQ(positions, (std::vector<int>{4, 7, 10}));

    struct Case {
        const char* text;
        int start;
    };
    // Starts with no token left: empty text, delimiters alone, the end, past the end, and a
    // negative position.
    const Case done[] = {{"", 0}, {",,,", 0}, {"a,b", 3}, {"a,b", 9}, {"a,b", -1}};
    for (const Case& c : done) {
        int at = c.start;
        EXPECT_EQ(CString(c.text).Tokenize(",", at), "") << c.text << " " << c.start;
        EXPECT_EQ(at, -1) << c.text << " " << c.start;
    }
    position = 0;
    EXPECT_EQ(CString("whole").Tokenize("", position), "whole");
}

TEST(CStringParts, LeftMidRightClampAsMfc) {
    const CString text("abcdef");
    EXPECT_EQ(text.Left(2), "ab");
    EXPECT_EQ(text.Left(10), "abcdef");
    EXPECT_EQ(text.Left(-1), "");
    EXPECT_EQ(text.Right(2), "ef");
    EXPECT_EQ(text.Right(10), "abcdef");
    EXPECT_EQ(text.Mid(2), "cdef");
    EXPECT_EQ(text.Mid(2, 3), "cde");
    EXPECT_EQ(text.Mid(4, 10), "ef");
    // A negative start counts as 0 and leaves the count alone, so two characters come back.
    EXPECT_EQ(text.Mid(-3, 2), "ab");
    EXPECT_EQ(text.Mid(9), "");
    EXPECT_EQ(text.SpanIncluding("abx"), "ab");
    EXPECT_EQ(text.SpanExcluding("dz"), "abc");
}

TEST(CStringSearch, FindAndReverseFind) {
    const CString text("a.b.c");
    EXPECT_EQ(text.Find('.'), 1);
    EXPECT_EQ(text.Find('.', 2), 3);
    EXPECT_EQ(text.Find('x'), -1);
    EXPECT_EQ(text.Find('.', 9), -1);
    EXPECT_EQ(text.Find("b.c"), 2);
    EXPECT_EQ(text.Find("b", 3), -1);
    EXPECT_EQ(text.Find(""), 0);
    EXPECT_EQ(text.ReverseFind('.'), 3);
    EXPECT_EQ(text.ReverseFind('z'), -1);
    // Gives the earliest place in the text where one of the characters stands: "b" at 2, although
    // "c" is named first.
    EXPECT_EQ(text.FindOneOf("cb"), 2);
}

TEST(CStringEdit, ReplaceRemoveInsertDelete) {
    CString text("one two one");
    EXPECT_EQ(text.Replace("one", "1"), 2);
    EXPECT_EQ(text, "1 two 1");
    EXPECT_EQ(text.Replace("", "x"), 0);
    EXPECT_EQ(text.Replace(' ', '_'), 2);
    EXPECT_EQ(text, "1_two_1");
    EXPECT_EQ(text.Remove('_'), 2);
    EXPECT_EQ(text, "1two1");
    // Insert and Delete return the new length: five characters plus one is 6. An index past the
    // end appends, as 99 does next.
    EXPECT_EQ(text.Insert(1, '-'), 6);
    EXPECT_EQ(text.Insert(99, "!"), 7);
    EXPECT_EQ(text, "1-two1!");
    EXPECT_EQ(text.Delete(1, 4), 3);
    EXPECT_EQ(text, "11!");
    // The count is cut to what is left, so only "!" goes. A start past the end removes nothing.
    EXPECT_EQ(text.Delete(2, 10), 2);
    EXPECT_EQ(text.Delete(5), 2);
    EXPECT_EQ(text, "11");
    CString grow("aa");
    // Inserted text is not searched again, or replacing "a" with "aa" would never finish.
    EXPECT_EQ(grow.Replace("a", "aa"), 2);
    EXPECT_EQ(grow, "aaaa");
}

TEST(CStringEdit, TrimAndCase) {
    CString text(" \t x y \r\n");
    text.Trim();
    EXPECT_EQ(text, "x y");
    CString marked("--x--");
    EXPECT_EQ(CString(marked).TrimLeft('-'), "x--");
    EXPECT_EQ(CString(marked).TrimRight("-"), "--x");
    // The argument is a set of characters, not a word, so both dashes and the x go.
    EXPECT_EQ(CString(marked).Trim("-x"), "");
    CString mixed("Ab中Z");
    // Only the ASCII letters change; the bytes of the Chinese character must come through
    // untouched.
    EXPECT_EQ(CString(mixed).MakeUpper(), "AB中Z");
    EXPECT_EQ(CString(mixed).MakeLower(), "ab中z");
    EXPECT_EQ(CString("abc").MakeReverse(), "cba");
}

TEST(CStringCompare, ComparisonsAndConcatenation) {
    const CString a("abc");
    EXPECT_TRUE(a == "abc");
    EXPECT_TRUE("abc" == a);
    EXPECT_TRUE(a != CString("abd"));
    EXPECT_TRUE(a < "abd");
    EXPECT_TRUE("abb" < a);
    EXPECT_EQ(a.Compare("abc"), 0);
    EXPECT_LT(a.Compare("b"), 0);
    EXPECT_EQ(a.CompareNoCase("ABC"), 0);
    EXPECT_GT(a.CompareNoCase("ABB"), 0);
    EXPECT_EQ(a + "d" + 'e', "abcde");
    EXPECT_EQ('>' + a, ">abc");
    EXPECT_EQ("<" + a, "<abc");
    CString built;
    built += a;
    built += "-";
    built += 'z';
    EXPECT_EQ(built, "abc-z");
    const char* raw = a;
    EXPECT_STREQ(raw, "abc");
}

TEST(CStringAccess, CharactersAndBuffers) {
    CString text("abc");
    EXPECT_EQ(text.GetAt(1), 'b');
    EXPECT_EQ(text[2], 'c');
    text.SetAt(0, 'X');
    EXPECT_EQ(text, "Xbc");
    // Index 3 equals the length and is already refused.
    EXPECT_THROW(text.GetAt(3), CInvalidArgException);
    EXPECT_THROW(text.SetAt(-1, 'q'), CInvalidArgException);
    char* buffer = text.GetBuffer(10);
    // GetBuffer(10) gives room for ten characters and the ending null, hence 11. ReleaseBuffer
    // then takes the length from that null, which makes it 5.
    std::snprintf(buffer, 11, "%s", "hello");
    text.ReleaseBuffer();
    EXPECT_EQ(text, "hello");
    EXPECT_EQ(text.GetLength(), 5);
    text.Empty();
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(CString('=', 3), "===");
    EXPECT_EQ(CString("abcdef", 2), "ab");
    EXPECT_EQ(CString(static_cast<const char*>(nullptr)), "");
}
