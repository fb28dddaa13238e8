/*
 * Checks the small value types by worked numbers: colours packed into one integer, times and
 * spans, and rectangles with their points and sizes. Rectangle edits change the object in place,
 * so later expectations build on earlier steps.
 */
#include <gtest/gtest.h>

#include "platform/mfc/Rect.h"
#include "platform/mfc/Time.h"
#include "platform/mfc/Types.h"

TEST(Colours, RgbAndItsParts) {
    // Red sits in the lowest byte, so 0x12, 0x34, 0x56 pack to 0x00563412.
    const COLORREF colour = RGB(0x12, 0x34, 0x56);
    EXPECT_EQ(colour, 0x00563412u);
    EXPECT_EQ(GetRValue(colour), 0x12);
    EXPECT_EQ(GetGValue(colour), 0x34);
    EXPECT_EQ(GetBValue(colour), 0x56);
    EXPECT_EQ(RGB(255, 255, 255), 0x00FFFFFFu);
}

TEST(CTimeTest, PartsFormatAndDifference) {
    const CTime time(2024, 3, 9, 14, 5, 7);
    EXPECT_EQ(time.GetYear(), 2024);
    EXPECT_EQ(time.GetMonth(), 3);
    EXPECT_EQ(time.GetDay(), 9);
    EXPECT_EQ(time.GetHour(), 14);
    EXPECT_EQ(time.GetMinute(), 5);
    EXPECT_EQ(time.GetSecond(), 7);
    // Days count from Sunday as 1.
    EXPECT_EQ(time.GetDayOfWeek(), 7);  // a Saturday
    EXPECT_EQ(time.Format("%Y-%m-%d %H:%M:%S"), "2024-03-09 14:05:07");
    const CTime later = time + CTimeSpan(1, 2, 3, 4);
    const CTimeSpan span = later - time;
    EXPECT_EQ(span.GetDays(), 1);
    EXPECT_EQ(span.GetHours(), 2);
    EXPECT_EQ(span.GetMinutes(), 3);
    EXPECT_EQ(span.GetSeconds(), 4);
    // 86400 + 2 * 3600 + 3 * 60 + 4 = 93784.
    EXPECT_EQ(span.GetTotalSeconds(), 93784);
    EXPECT_TRUE(later > time);
    const CTime now = CTime::GetCurrentTime();
    EXPECT_GE(now.GetYear(), 2024);
    // Uses GMT because local time west of Greenwich would still be in 1969.
    EXPECT_EQ(CTime(0).FormatGmt("%Y"), "1970");
}

TEST(CRectTest, SizeContainmentAndSetOperations) {
    CRect rect(10, 20, 110, 70);
    EXPECT_EQ(rect.Width(), 100);
    EXPECT_EQ(rect.Height(), 50);
    EXPECT_EQ(rect.CenterPoint(), CPoint(60, 45));
    EXPECT_TRUE(rect.PtInRect(CPoint(10, 20)));
    EXPECT_FALSE(rect.PtInRect(CPoint(110, 20)));  // right and bottom edges are outside
    EXPECT_FALSE(rect.IsRectEmpty());
    // Zero width is enough to be empty, although the height is 4.
    EXPECT_TRUE(CRect(5, 5, 5, 9).IsRectEmpty());

    CRect overlap;
    EXPECT_TRUE(overlap.IntersectRect(rect, CRect(100, 60, 200, 200)));
    EXPECT_EQ(overlap, CRect(100, 60, 110, 70));
    // A failed intersection also clears the target, which held the earlier overlap.
    EXPECT_FALSE(overlap.IntersectRect(rect, CRect(200, 200, 300, 300)));
    EXPECT_TRUE(overlap.IsRectNull());
    CRect both;
    both.UnionRect(rect, CRect(0, 0, 1, 1));
    EXPECT_EQ(both, CRect(0, 0, 110, 70));

    rect.OffsetRect(-10, -20);
    EXPECT_EQ(rect.TopLeft(), CPoint(0, 0));
    // The offset made it (0, 0, 100, 50); inflating moves each edge outwards, by 1 across and 2
    // down.
    rect.InflateRect(1, 2);
    EXPECT_EQ(rect, CRect(-1, -2, 101, 52));
    CRect flipped(10, 10, 0, 0);
    flipped.NormalizeRect();
    EXPECT_EQ(flipped, CRect(0, 0, 10, 10));

    CPoint point(3, 4);
    point += CSize(1, 1);
    EXPECT_EQ(point, CPoint(4, 5));
    // The difference of two points is a size, not a point.
    EXPECT_EQ(point - CPoint(1, 1), CSize(3, 4));
    EXPECT_EQ(-point, CPoint(-4, -5));
}
