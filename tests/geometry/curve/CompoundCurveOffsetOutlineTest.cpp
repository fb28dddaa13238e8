// The offset outline, the print stretch and trimming between crossings.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/geometry/CompoundCurveTestSupport.h"

using namespace curve_test;

namespace {

class OffsetOutline : public CurveTest {};

CBox3D BoxOf(const CDotArray& dots) {
    CBox3D box;
    box.Set(1e9, -1e9, 1e9, -1e9, 0, 0);
    for (INT_PTR i = 0; i < dots.GetSize(); ++i) {
        box.Set(std::min(box.m_dMinX, dots[i]->m_dX), std::max(box.m_dMaxX, dots[i]->m_dX),
                std::min(box.m_dMinY, dots[i]->m_dY), std::max(box.m_dMaxY, dots[i]->m_dY), 0, 0);
    }
    return box;
}

bool HasDot(const CDotArray& dots, double x, double y) {
    for (INT_PTR i = 0; i < dots.GetSize(); ++i) {
        if (At(dots[i], x, y, 1e-3)) {
            return true;
        }
    }
    return false;
}

void ClearDots(std::vector<CDot*>& dots) {
    for (CDot* dot : dots) {
        delete dot;
    }
    dots.clear();
}

}  // namespace

TEST_F(OffsetOutline, OuterShrinksAndHoleGrowsWithMitredCorners) {
    CCompoundCurve curve;
    SetChain(curve, {{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}});
    curve.BuildOffsetOutline(2);
    CBox3D box = BoxOf(curve.GetOffsetOutline());
    EXPECT_NEAR(box.m_dMaxX - box.m_dMinX, 96, 1e-3);
    EXPECT_NEAR(box.m_dMaxY - box.m_dMinY, 46, 1e-3);
    EXPECT_NEAR(box.m_dMinX, 2, 1e-3);

    // As a hole the outline lies 2 mm outside; the offset mitres its corners.
    curve.m_bOuter = 0;
    curve.BuildOffsetOutline(2);
    box = BoxOf(curve.GetOffsetOutline());
    EXPECT_NEAR(box.m_dMaxX - box.m_dMinX, 104, 1e-3);
    EXPECT_NEAR(box.m_dMaxY - box.m_dMinY, 54, 1e-3);
    for (const auto& [x, y] : Points{{-2, -2}, {102, -2}, {102, 52}, {-2, 52}}) {
        EXPECT_TRUE(HasDot(curve.GetOffsetOutline(), x, y)) << x << ", " << y;
    }
    // The outline is a closed ring.
    ASSERT_GT(curve.GetOffsetOutline().GetSize(), 2);
    EXPECT_TRUE(CDot::IsEqual(curve.GetOffsetOutline()[0],
                              curve.GetOffsetOutline()[curve.GetOffsetOutline().GetSize() - 1]));
}

TEST_F(OffsetOutline, ASplitOffsetLeavesTheOutlineEmpty) {
    // Two squares joined by a 2 mm bridge: a 2 mm inset cuts the bridge away.
    CCompoundCurve curve;
    SetChain(curve, {{0, 0},
                     {40, 0},
                     {40, 19},
                     {60, 19},
                     {60, 0},
                     {100, 0},
                     {100, 40},
                     {60, 40},
                     {60, 21},
                     {40, 21},
                     {40, 40},
                     {0, 40},
                     {0, 0}});
    curve.BuildOffsetOutline(0.5);  // a narrower inset keeps one piece
    EXPECT_GT(curve.GetOffsetOutline().GetSize(), 0);
    curve.BuildOffsetOutline(2);
    EXPECT_EQ(curve.GetOffsetOutline().GetSize(), 0);
}

TEST_F(OffsetOutline, PrintStretchStartsAtAnInsetCorner) {
    CCompoundCurve curve;
    SetChain(curve, {{0, 0}, {200, 0}, {200, 100}, {0, 100}, {0, 0}});
    std::vector<CDot*> out;
    curve.FindPrintStretch(out, 50, 5);
    ASSERT_EQ(out.size(), 2u);
    const CDot* corner = out[0];
    const bool atCorner = (std::fabs(corner->m_dX - 5) < 1e-3 || std::fabs(corner->m_dX - 195) < 1e-3) &&
                          (std::fabs(corner->m_dY - 5) < 1e-3 || std::fabs(corner->m_dY - 95) < 1e-3);
    EXPECT_TRUE(atCorner) << corner->m_dX << ", " << corner->m_dY;
    const double dx = out[1]->m_dX - corner->m_dX;
    const double dy = out[1]->m_dY - corner->m_dY;
    EXPECT_NEAR(std::hypot(dx, dy), 50, 1e-6);
    EXPECT_TRUE(std::fabs(dx) < 1e-6 || std::fabs(dy) < 1e-6);  // along an inset side
    ClearDots(out);

    // Longer than every straight side of the inset outline: nothing.
    curve.FindPrintStretch(out, 250, 5);
    EXPECT_TRUE(out.empty());

    // An open curve walks its own vertices, without inset.
    CCompoundCurve open;
    SetChain(open, {{0, 0}, {100, 0}, {100, 100}});
    open.FindPrintStretch(out, 30, 5);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(At(out[0], 0, 0));
    EXPECT_TRUE(At(out[1], 30, 0));
    ClearDots(out);
}

TEST_F(OffsetOutline, TrimBetweenCrossingsKeepsTheInnerChord) {
    CCompoundCurve square;
    SetChain(square, {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}});
    CCompoundCurve line;
    SetChain(line, {{-50, 50}, {150, 50}});
    square.TrimBetweenCrossings(&line);
    EXPECT_EQ(Vertices(line), (Points{{0, 50}, {100, 50}}));
    EXPECT_EQ(line.m_bReady, 1);

    // A line that crosses once stays as it is.
    CCompoundCurve once;
    SetChain(once, {{50, 50}, {150, 50}});
    square.TrimBetweenCrossings(&once);
    EXPECT_EQ(Vertices(once), (Points{{50, 50}, {150, 50}}));

    // A polyline keeps its vertices between the crossings, in its own direction.
    CCompoundCurve bent;
    SetChain(bent, {{150, 20}, {50, 20}, {50, 80}, {-50, 80}});
    square.TrimBetweenCrossings(&bent);
    EXPECT_EQ(Vertices(bent), (Points{{100, 20}, {50, 20}, {50, 80}, {0, 80}}));
}
