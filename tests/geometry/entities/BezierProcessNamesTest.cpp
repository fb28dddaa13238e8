/*
 * Checks a cubic Bezier segment and, separately, the lookup of process names. SamplePoints fills
 * both the caller's vector and the segment's own sample list, and HitSample searches that stored
 * list, so sampling has to come first. Moving the segment shifts its control points but leaves the
 * samples as they were until the next sampling.
 */
#include <gtest/gtest.h>

#include <vector>

#include "geometry/entities/Bezier.h"
#include "geometry/settings/ProcessNames.h"

namespace {

CBezier Segment(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3) {
    CBezier bezier;
    bezier.m_ptAnchor[0].SetXY(x0, y0);
    bezier.m_ptHandle[0].SetXY(x1, y1);
    bezier.m_ptHandle[1].SetXY(x2, y2);
    bezier.m_ptAnchor[1].SetXY(x3, y3);
    return bezier;
}

TEST(Bezier, PointAtEvaluatesTheCubic) {
    CBezier bezier = Segment(0, 0, 0, 1, 1, 1, 1, 0);
    const CPoint3D middle = bezier.PointAt(0.5f);
    EXPECT_NEAR(middle.m_dX, 0.5, 1e-6);
    // At t = 0.5 each handle weighs 3/8 and both have y = 1, so y is 0.75.
    EXPECT_NEAR(middle.m_dY, 0.75, 1e-6);
    EXPECT_TRUE(bezier.m_ptCur.IsEqual(middle));
    bezier.m_ptCur.m_dZ = 3;
    // Evaluation writes only x and y into m_ptCur, so the z set beforehand comes back in the
    // result.
    EXPECT_EQ(bezier.PointAt(1.0f).m_dZ, 3);
}

TEST(Bezier, SampleCountFromTheAnchorChord) {
    struct Case {
        double endX;
        float step;
        int count;
        size_t samples;
    };
    // A count of 0 derives the number from the anchor distance over the step: 100 / 0.5 = 200. It
    // never drops below 2, which covers 0.7 / 0.5, coinciding anchors and a zero step. A positive
    // count overrides the step.
    const Case cases[] = {
        {100, 0.5f, 0, 200}, {0.7, 0.5f, 0, 2}, {0, 0.5f, 0, 2}, {100, 0.5f, 5, 5}, {3, 0.0f, 0, 2}};
    for (const Case& c : cases) {
        CBezier bezier = Segment(0, 0, 30, 40, -20, 50, c.endX, 0);
        std::vector<CPoint3D> out;
        bezier.SamplePoints(out, c.step, c.count);
        ASSERT_EQ(out.size(), c.samples) << c.endX;
        EXPECT_EQ(bezier.m_vecSamples.size(), c.samples);
        EXPECT_NEAR(out.front().m_dX, 0, 1e-4);
        EXPECT_NEAR(out.back().m_dX, c.endX, 1e-4);
    }
    CBezier quarters = Segment(0, 0, 0, 0, 4, 0, 4, 0);
    std::vector<CPoint3D> out;
    quarters.SamplePoints(out, 100.0f, 5);
    EXPECT_NEAR(out[2].m_dX, quarters.PointAt(0.5f).m_dX, 1e-6);
}

TEST(Bezier, HitSampleTakesTheFirstStrictlyWithinTolerance) {
    CBezier bezier = Segment(0, 0, 25, 0, 75, 0, 100, 0);
    std::vector<CPoint3D> out;
    bezier.SamplePoints(out, 0.5f, 0);
    ASSERT_EQ(out.size(), 200u);
    float fraction = -1;
    ASSERT_TRUE(bezier.HitSample(100, 0, 0.1, &fraction));
    // The fraction is the sample index over the count, so even the last sample, at the end anchor,
    // gives 199 / 200 and not 1.
    EXPECT_FLOAT_EQ(fraction, 199.0f / 200.0f);
    ASSERT_TRUE(bezier.HitSample(50, 0, 5, &fraction));
    EXPECT_LT(fraction, 0.47f);  // the first in sample order, not the nearest
    fraction = -1;
    EXPECT_FALSE(bezier.HitSample(0, 1, 1, &fraction));  // exactly the tolerance away
    EXPECT_EQ(fraction, -1);

    bezier.Offset(1, 2);
    EXPECT_EQ(bezier.m_ptHandle[1].m_dX, 76);
    EXPECT_EQ(bezier.m_ptAnchor[0].m_dY, 2);
    EXPECT_EQ(bezier.m_vecSamples[0].m_dX, out[0].m_dX);  // not resampled
}

TEST(ProcessNames, TableAndLookup) {
    EXPECT_EQ(g_strProcessNames[0], CString("N/A"));
    EXPECT_EQ(g_strProcessNames[9], CString("KISSCUT"));
    EXPECT_EQ(g_strProcessNames[13], CString("FOLLOWKISSCUT"));
    EXPECT_TRUE(g_strProcessNames[19].IsEmpty());

    // The second argument is shifted by one into the table, so 8 reads entry 9 and -1 reads entry
    // 0. The Y suffix appears for first argument 0 but not for 4.
    EXPECT_EQ(GetProcessName(0, 8, 0), CString("KISSCUT"));
    EXPECT_EQ(GetProcessName(0, 8, 1), CString("KISSCUTY"));
    EXPECT_EQ(GetProcessName(4, 0, 1), CString("CUT"));
    EXPECT_EQ(GetProcessName(-1, 8, 1), CString("N/A"));
    EXPECT_EQ(GetProcessName(5, 0, 0), CString("N/A"));
    EXPECT_TRUE(GetProcessName(2, 18, 0).IsEmpty());
    EXPECT_TRUE(GetProcessName(2, 19, 0).IsEmpty());
    EXPECT_TRUE(GetProcessName(2, -2, 0).IsEmpty());
    EXPECT_EQ(GetToolTypeName(-1), CString("N/A"));
    EXPECT_EQ(GetToolTypeName(17), CString("KISSCUT2"));
}

}  // namespace
