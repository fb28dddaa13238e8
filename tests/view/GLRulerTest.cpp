/*
 * Checks how a ruler picks its step, first tick and labels, then draws rulers and reads the pixels
 * back. SetRuler comes before the queries, as range, band and direction decide the results. The
 * draw tests leave a closure in the fixture, which the widget runs when it paints, and compare the
 * grabbed image with positions worked out from range and band. Tests near the end cover a scroll
 * bar whose thumb and inner ruler follow a window on the outer range.
 */
#include <gtest/gtest.h>

#include <QOpenGLContext>
#include <cmath>
#include <memory>

#include "tests/view/GLTestSupport.h"
#include "view/Ruler/GLFont.h"
#include "view/Ruler/GLRuler.h"

namespace {

using ruviri::test::ColorNear;
using ruviri::test::CountColor;
using ruviri::test::DrawWidget;
using ruviri::test::SaveScreenshot;
using ruviri::test::ShowAndWait;

const QColor kBlack(0, 0, 0), kYellow(255, 255, 0), kWhite(255, 255, 255);
constexpr unsigned kYellowRgb = 0xFFFF00;

TEST(GLRulerStepTest, StepAndFirstTickFollowTheTable) {
    struct Case {
        double minimum, maximum;
        int length;
        double step;
        double firstIndex;
        int firstOffset;
    };
    // Units per step are step * length / (maximum - minimum) and must reach 4. In the third row
    // the first tick is index -38, the value -7.6; it lies 0.3 below the minimum, and 0.3 * 800 /
    // 19.4 gives the offset -12.
    const Case cases[] = {
        {0, 1000, 800, 10, -1, -8},        // r = 10, 8 units apart
        {0, 1000, 300, 20, -1, -6},        // 10 gives 3 units, so 20
        {-7.3, 12.1, 800, 0.2, -38, -12},  // about 8.25 units apart
        {30, 130, 400, 1, 29, -4},         // a positive minimum: one step before it
    };
    for (const Case& c : cases) {
        CGLRuler ruler;
        ruler.SetRuler(c.minimum, c.maximum, 100, 5.0, 50, 100, 50 + c.length, 140, 0xFFFFFF, 0, 0);
        EXPECT_DOUBLE_EQ(ruler.GetStep(), c.step) << c.minimum << ".." << c.maximum;
        EXPECT_GE(ruler.GetPixelsPerStep(), 4.0);
        double index = 0;
        int offset = 0;
        ruler.GetFirstTick(index, offset);
        EXPECT_EQ(index, c.firstIndex) << c.minimum << ".." << c.maximum;
        EXPECT_EQ(offset, c.firstOffset);
    }
}

TEST(GLRulerStepTest, PastTheTableAndDegenerateBands) {
    CGLRuler ruler;
    // A range past 500000000: the step grows tenfold past the table's last value.
    ruler.SetRuler(0, 1e9, 100, 5.0, 0, 0, 800, 20, 0, 0, 0);
    EXPECT_DOUBLE_EQ(ruler.GetStep(), 5e7);
    EXPECT_DOUBLE_EQ(ruler.GetPixelsPerStep(), 40.0);
    // A band two units long: the first value that gives 4 units.
    ruler.SetRuler(0, 1000, 100, 5.0, 0, 0, 2, 20, 0, 0, 0);
    // 2000 * 2 / 1000 is exactly 4 units; the step may exceed the range itself.
    EXPECT_DOUBLE_EQ(ruler.GetStep(), 2000);
    // No length, or no range: the first rule alone, and no endless search.
    ruler.SetRuler(0, 1000, 100, 5.0, 10, 0, 10, 20, 0, 0, 0);
    // With length 0 every step is 0 units wide, so a search for 4 units would never end.
    EXPECT_DOUBLE_EQ(ruler.GetStep(), 10);
    ruler.SetRuler(5, 5, 100, 5.0, 0, 0, 100, 20, 0, 0, 0);
    EXPECT_DOUBLE_EQ(ruler.GetStep(), 0.0005);
    ruler.SetRuler(5, 1, 100, 5.0, 0, 0, 100, 20, 0, 0, 0);
    EXPECT_DOUBLE_EQ(ruler.GetStep(), 0.0005);
}

TEST(GLRulerStepTest, LabelsAndQueries) {
    struct Case {
        double value;
        const char* text;
    };
    // Zeros are trimmed only behind the decimal point, so 10, 100 and 1250 keep theirs.
    const Case cases[] = {{0.5, "0.5"}, {2, "2"},     {-0.25, "-0.25"}, {1250, "1250"}, {0, "0"},
                          {10, "10"},   {100, "100"}, {-7.6, "-7.6"},   {0.05, "0.05"}};
    for (const Case& c : cases)
        EXPECT_EQ(CGLRuler::TrimmedLabel(c.value), CString(c.text)) << c.value;

    CGLRuler ruler;
    ruler.SetRuler(-7.3, 12.1, 100, 5.0, 50, 100, 850, 140, 0, 0, 0);
    const dpt indices = ruler.GetStepIndexRange();
    // -7.3 / 0.2 is -36.5 and goes down to -37; 12.1 / 0.2 is 60.5 and goes down to 60.
    EXPECT_EQ(indices.x, -37.0);
    EXPECT_EQ(indices.y, 60.0);
    const dpt range = ruler.GetRangePoint();
    EXPECT_EQ(range.x, -7.3);
    EXPECT_EQ(range.y, 12.1);
    ruler.SetRuler(0, 1000, 100, 5.0, 50, 100, 850, 140, 0, 0, 0);
    EXPECT_STREQ(ruler.GetLabelAt(450), "500.00");
    ruler.SetRuler(0, 100, 100, 5.0, 20, 20, 60, 280, 0, 1, 0);
    EXPECT_STREQ(ruler.GetLabelAt(261), "0.00");
    // On this vertical ruler the value falls as the coordinate grows: 131 is 130 below 261, half
    // the band's length of 260, hence 50.
    EXPECT_STREQ(ruler.GetLabelAt(131), "50.00");
    CGLRuler copy;
    copy.CopyFrom(ruler);
    EXPECT_EQ(copy.GetStep(), ruler.GetStep());
    EXPECT_STREQ(copy.GetLabelAt(131), "50.00");
}

// Draws rulers in a 900 x 300 window in pixel units and reads the ticks back.
class GLRulerDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_widget.drawer = [this] {
            // Made during the first paint, when the widget's context is current, and kept for
            // later paints.
            if (!m_font) {
                m_font = std::make_unique<CGLFont>();
                m_font->CreateGLFont(QOpenGLContext::currentContext(), "DejaVu Sans", 20);
            }
            // Still empty while the widget is first shown, and calling an empty std::function
            // throws.
            if (m_draw)
                m_draw();
        };
        ASSERT_TRUE(ShowAndWait(m_widget));
    }
    void TearDown() override {
        // The font's display lists can only be deleted with their context current.
        m_widget.makeCurrent();
        if (m_font)
            m_font->DeleteGLFont();
        m_widget.doneCurrent();
    }
    QImage Draw(CGLRuler& ruler, bool withFont = true) {
        // The closure refers to ruler until another replaces it, so the ruler must outlive any
        // further paint.
        m_draw = [&ruler, withFont, this] { ruler.Draw(withFont ? m_font.get() : nullptr, 0); };
        return m_widget.grabFramebuffer();
    }
    DrawWidget m_widget{900, 300};
    std::unique_ptr<CGLFont> m_font;
    std::function<void()> m_draw;
};

// A tick at x reaches from y1 (140) up to top, and not above it.
void ExpectHorizontalTick(const QImage& image, int x, int top, const char* what) {
    EXPECT_TRUE(ColorNear(image, x, 138, kBlack, 1)) << what << " at x " << x;
    EXPECT_TRUE(ColorNear(image, x, top + 1, kBlack, 1)) << what << " at x " << x;
    // A tick that is too long is caught by black just past its end, rows 126 to 129 for a top of
    // 132. Major ticks cross the whole band and skip this.
    if (top > 101) {
        EXPECT_EQ(CountColor(image, x - 1, top - 6, x + 1, top - 3, kBlack), 0) << what << " at x " << x;
    }
}

TEST_F(GLRulerDrawTest, HorizontalZeroToThousandOverEightHundred) {
    CGLRuler ruler;
    ruler.SetRuler(0, 1000, 100, 5.0, 50, 100, 850, 140, kYellowRgb, 0, 0);
    const QImage image = Draw(ruler);
    SaveScreenshot(image, "glruler_0_1000_800");
    EXPECT_TRUE(ColorNear(image, 300, 125, kYellow, 0)) << "band filled";
    EXPECT_EQ(CountColor(image, 0, 0, 899, 95, kYellow), 0);
    // The first tick is the value -10, 8 units before the band's start, outside it.
    ExpectHorizontalTick(image, 42, 132, "fifth tick of -10");
    ExpectHorizontalTick(image, 50, 100, "major tick of 0");
    ExpectHorizontalTick(image, 74, 132, "fifth tick of 30");
    ExpectHorizontalTick(image, 90, 120, "half tick of 50");
    ExpectHorizontalTick(image, 130, 100, "major tick of 100");
    ExpectHorizontalTick(image, 850, 100, "major tick of 1000");
    // Labels right of major ticks; the label of 1000 would start past x1 and is left out.
    EXPECT_GT(CountColor(image, 55, 103, 66, 118, kBlack), 10) << "label 0";
    EXPECT_GT(CountColor(image, 775, 103, 800, 118, kBlack), 20) << "label 900";
    EXPECT_EQ(CountColor(image, 853, 95, 899, 145, kBlack), 0) << "no label 1000";
}

TEST_F(GLRulerDrawTest, HorizontalOverThreeHundredLabelsEveryTwoHundred) {
    CGLRuler ruler;
    ruler.SetRuler(0, 1000, 100, 5.0, 50, 100, 350, 140, kYellowRgb, 0, 0);
    const QImage image = Draw(ruler);
    SaveScreenshot(image, "glruler_0_1000_300");
    ExpectHorizontalTick(image, 44, 132, "fifth tick of -20");
    // The tick's kind depends on its index, not its value. With a step of 20, 100 is index 5 and
    // gets a half tick, while 200 is index 10 and gets a major one with a label.
    ExpectHorizontalTick(image, 80, 120, "half tick of 100");
    ExpectHorizontalTick(image, 110, 100, "major tick of 200");
    EXPECT_GT(CountColor(image, 115, 103, 140, 118, kBlack), 20) << "label 200";
    EXPECT_EQ(CountColor(image, 85, 103, 105, 118, kBlack), 0) << "no label 100";
}

TEST_F(GLRulerDrawTest, NegativeMinimumStartsAtMinusSevenPointSix) {
    CGLRuler ruler;
    ruler.SetRuler(-7.3, 12.1, 100, 5.0, 50, 100, 850, 140, kYellowRgb, 0, 0);
    const QImage image = Draw(ruler);
    SaveScreenshot(image, "glruler_minus7_12");
    // The offset of -12.37 from x 50 rounds to 38.
    ExpectHorizontalTick(image, 38, 132, "fifth tick of -7.6");
    // The last tick is 12.0 (index 60), a major one at 846 without a label.
    ExpectHorizontalTick(image, 846, 100, "major tick of 12");
    EXPECT_EQ(CountColor(image, 849, 95, 899, 145, kBlack), 0);
}

TEST_F(GLRulerDrawTest, VerticalRulerAndNothingForAnEmptyRange) {
    CGLRuler ruler;
    ruler.SetRuler(0, 100, 100, 5.0, 20, 20, 60, 280, kYellowRgb, 1, 0);
    // A step of 1 would give only 2.6 units over a length of 260, so 2 is taken, at 5.2 units.
    EXPECT_DOUBLE_EQ(ruler.GetStep(), 2);
    QImage image = Draw(ruler);
    SaveScreenshot(image, "glruler_vertical");
    EXPECT_TRUE(ColorNear(image, 25, 20, kBlack, 1)) << "major tick of 0 across the band";
    EXPECT_TRUE(ColorNear(image, 58, 20, kBlack, 1));
    EXPECT_TRUE(ColorNear(image, 56, 25, kBlack, 1)) << "fifth tick of 2";
    // y is 20 + 2.6 * value, so 10 falls on 46. Ticks run from x 60 towards 20, and a half tick
    // stops before the columns checked next.
    EXPECT_TRUE(ColorNear(image, 45, 46, kBlack, 1)) << "half tick of 10";
    EXPECT_EQ(CountColor(image, 22, 45, 35, 47, kBlack), 0);
    EXPECT_GT(CountColor(image, 33, 25, 48, 36, kBlack), 10) << "label of 0 turned upwards";

    CGLRuler empty;
    empty.SetRuler(5, 5, 100, 5.0, 20, 20, 60, 280, kYellowRgb, 1, 0);
    image = Draw(empty);
    EXPECT_EQ(CountColor(image, 0, 0, 899, 299, kYellow), 0);
    EXPECT_EQ(CountColor(image, 0, 0, 899, 299, kBlack), 0);
}

TEST_F(GLRulerDrawTest, WithoutAFontTicksOnly) {
    CGLRuler ruler;
    ruler.SetRuler(0, 1000, 100, 5.0, 50, 100, 850, 140, kYellowRgb, 0, 0);
    const QImage image = Draw(ruler, false);
    ExpectHorizontalTick(image, 50, 100, "major tick of 0");
    EXPECT_EQ(CountColor(image, 55, 103, 66, 118, kBlack), 0);
}

TEST(GLGrulerTest, ScrollBarThumbFollowsTheInnerWindow) {
    CGLGruler ruler;
    ruler.SetRuler(0, 1000, 100, 5.0, 50, 100, 850, 140, kYellowRgb, 0, 0);
    EXPECT_DOUBLE_EQ(ruler.GetPixelsPerStep(), 8 * 0.9);
    EXPECT_EQ(ruler.GetLength(), 720);
    int bar[4], thumb[4];
    ruler.GetBar(bar);
    // The outer ruler uses 0.9 of the band, 720 of 800, and the bar 0.9 of that, 648. It starts 36
    // after x 50, so it spans 86 to 734.
    EXPECT_EQ(bar[0], 86);
    EXPECT_EQ(bar[2], 734);
    EXPECT_EQ(bar[1], 100);
    EXPECT_EQ(bar[3], 119);
    EXPECT_EQ(ruler.Inner().GetStep(), 10);

    EXPECT_EQ(ruler.SetWindow(dpt(250, 500), 100), 0);
    ruler.GetThumb(thumb);
    // 250 and 500 are a quarter and a half of the range, so the thumb's ends lie 162 and 324 along
    // the 648 of the bar.
    EXPECT_EQ(thumb[0], 86 + 162);
    EXPECT_EQ(thumb[2], 86 + 324);
    EXPECT_EQ(ruler.GetInnerStep(), 4);

    // Scrolling keeps the window's width of 250. The end at 1150 would put the thumb's end at 831,
    // so it is held at the bar's 734 and the end clamp reads 2. The inner range is not limited and
    // does run to 1150.
    EXPECT_EQ(ruler.ScrollTo(dpt(900, 0), 100), 0);
    ruler.GetThumb(thumb);
    EXPECT_EQ(thumb[0], 669);
    EXPECT_EQ(thumb[2], 734);
    EXPECT_EQ(ruler.GetEndClamp(), 2);
    EXPECT_EQ(ruler.Inner().GetMinimum(), 900);
    EXPECT_EQ(ruler.Inner().GetMaximum(), 1150);

    // A window so narrow that its step falls below 0.001 is refused and the state kept.
    EXPECT_EQ(ruler.SetWindow(dpt(0, 0.04), 100), 1);
    EXPECT_EQ(ruler.ScrollTo(dpt(10, 0), 100), 1);
    // The minimum now reads 0, the start of the window given to SetWindow, not the earlier 900 or
    // the 10 just asked for.
    EXPECT_EQ(ruler.Inner().GetMinimum(), 0);

    ruler.Reset();
    EXPECT_EQ(ruler.Inner().GetMinimum(), 0);
    EXPECT_EQ(ruler.Inner().GetMaximum(), 1000);
    ruler.GetThumb(thumb);
    EXPECT_EQ(thumb[0], bar[0]);
    EXPECT_EQ(ruler.GetEndClamp(), 0);
}

TEST(GLGrulerTest, VerticalThumbStaysInsideTheBar) {
    CGLGruler ruler;
    ruler.SetRuler(0, 100, 100, 5.0, 20, 20, 60, 280, kYellowRgb, 1, 0);
    int bar[4], thumb[4];
    ruler.GetBar(bar);
    ruler.SetWindow(dpt(10, 30), 100);
    // A vertical ruler scrolls by the point's y, where the horizontal one used x. -15 lies before
    // the range, so the thumb is held at the bar's start.
    EXPECT_EQ(ruler.ScrollTo(dpt(0, -15), 100), 0);
    ruler.GetThumb(thumb);
    EXPECT_EQ(thumb[1], bar[1]);
    EXPECT_EQ(ruler.GetStartClamp(), 1);
    // The window is 20 wide, so 95 to 115 runs past 100. The start clamp goes back to 0, as it
    // belongs to the latest scroll only.
    EXPECT_EQ(ruler.ScrollTo(dpt(0, 95), 100), 0);
    ruler.GetThumb(thumb);
    EXPECT_EQ(thumb[3], bar[3]);
    EXPECT_EQ(ruler.GetEndClamp(), 2);
    EXPECT_EQ(ruler.GetStartClamp(), 0);
}

TEST_F(GLRulerDrawTest, GrulerDrawsBarThumbAndInnerRuler) {
    CGLGruler ruler;
    ruler.SetRuler(0, 1000, 100, 5.0, 50, 100, 850, 140, 0x0000FF, 0, 0);
    ruler.SetWindow(dpt(250, 500), 100);
    m_draw = [&] { ruler.Draw(m_font.get(), 0, 0); };
    const QImage image = m_widget.grabFramebuffer();
    SaveScreenshot(image, "glgruler");
    EXPECT_GT(CountColor(image, 86, 100, 734, 119, QColor(204, 204, 204), 8), 1000) << "bar";
    // The thumb spans 248 to 410, so 270 to 390 lies well inside it.
    EXPECT_GT(CountColor(image, 270, 100, 390, 119, QColor(0, 0, 255), 8), 1000) << "thumb";
    EXPECT_GT(CountColor(image, 50, 120, 850, 139, QColor(0, 0, 255), 8), 8000) << "inner ruler band";
}

}  // namespace
