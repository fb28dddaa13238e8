// The seal part generators: plain, bridged and divided round parts, rectangular parts, their
// array copies and their refusals.
#include "app/layout/SealPartGenerator.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <functional>
#include <memory>

#include "app/document/RuviRIDoc.h"
#include "base/Progress.h"
#include "geometry/entities/Arc.h"
#include "machine/parameters/GlobalFunctions.h"
#include "tests/app/AppTestSupport.h"

using namespace app_test;

namespace {

// Runs the seal part generator on a real document and checks the number, place, grouping and
// closure of the curves it adds. Dimensions and copy counts go into m_gen.m_values, while bridge
// and division settings go into the fixture's m_para, which the generator goes on reading after
// its construction. GenerateRoundSeal or GenerateRectSeal then fills m_doc, which the tests read
// through Count and At. Progress calls pass through a replaced factory into the log that
// g_progressLog points at. The static helpers for division angles and dovetail lines are also
// called directly.
constexpr double kDeg = 3.141592653589793 / 180.0;

// The progress calls of the last window the generator opened.
struct ProgressLog {
    std::string caption;
    // Both limits start at -1, which no test expects, so a missing SetRange call shows up.
    int lower = -1;
    int upper = -1;
    std::vector<int> positions;
    bool closed = false;
};
// The factory is a plain function and cannot carry the fixture with it, so the sinks find the log
// through this pointer. It has to be set for as long as a sink lives, since the sink's destructor
// writes to it too.
ProgressLog* g_progressLog = nullptr;

class RecordingProgress final : public ruviri::IProgressSink {
public:
    // Destroying the sink counts as closing the window; there is no separate close call to record.
    ~RecordingProgress() override { g_progressLog->closed = true; }
    void SetWindowText(const char* text) override { g_progressLog->caption = text; }
    void SetRange(int lower, int upper) override {
        g_progressLog->lower = lower;
        g_progressLog->upper = upper;
    }
    int SetPos(int position) override {
        g_progressLog->positions.push_back(position);
        return 0;
    }
    // Never reports a cancel, so the generator runs through all its copies.
    bool CheckCancelButton() override { return false; }
};

// The argument is ignored. The caller owns the returned sink and so decides when the log is marked
// as closed.
std::unique_ptr<ruviri::IProgressSink> MakeRecordingProgress(void*) {
    return std::make_unique<RecordingProgress>();
}

struct Circle {
    double cx, cy, r;
};

// Centre and radius of a curve's vertices (box centre and half width).
Circle CircleOf(CCompoundCurve* curve) {
    // The radius comes from the x extent alone, so a shape that is not round gives a number too;
    // m_bCircle has to be tested separately. The vertices only approximate the circle, which is
    // why callers compare with a tolerance of 0.05.
    const CBox3D box = curve->GetBoundingRect(true);
    return {(box.m_dMinX + box.m_dMaxX) / 2.0, (box.m_dMinY + box.m_dMaxY) / 2.0,
            (box.m_dMaxX - box.m_dMinX) / 2.0};
}

class SealParts : public ::testing::Test {
protected:
    // m_gen takes the address of m_doc and m_para, so both are declared, and thus constructed,
    // before it.
    SealParts() : m_gen(&m_doc, m_para) {
        g_progressLog = &m_progress;
        ruviri::SetProgressFactory(&MakeRecordingProgress);
        // The display unit is a global that one test switches to inches. Setting it here and in
        // the destructor keeps that from reaching other tests.
        g_iDisplayUnit = 0;
    }
    ~SealParts() override {
        // The factory is removed before the log pointer is cleared, so no new sink can be made
        // that would write through a null pointer.
        ruviri::SetProgressFactory(nullptr);
        g_progressLog = nullptr;
        g_iDisplayUnit = 0;
    }

    // The arguments run outer circle, inner circle, hole-centre circle, hole, so field 3 comes
    // before field 2. Round(100, 60, 80, 10, 4, 90) means radii of 50 and 30 and four holes of
    // radius 5, set 40 from the centre and 90 degrees apart. Zeros leave a feature out.
    void Round(double d1, double d3, double d2, double d, int n, double a) {
        m_gen.m_values.m_circle_diameter_1 = d1;
        m_gen.m_values.m_circle_diameter_3 = d3;
        m_gen.m_values.m_circle_diameter_2 = d2;
        m_gen.m_values.m_circle_diameter = d;
        m_gen.m_values.m_circle_count = n;
        m_gen.m_values.m_circle_angle = a;
    }
    // Writes to m_para, not to m_gen.m_values, and turns bridging on until the test turns it off
    // or replaces m_para.
    void Bridges(double bw, double rb, int layout, double dm) {
        m_para.m_bAddBridge = true;
        m_para.m_dSealBridgeWidth = bw;
        m_para.m_dSealBridgeRadius = rb;
        // Despite its prefix the field holds a layout number, not a yes or no; the tests use 0 to
        // 3, and 7 for an unknown layout.
        m_para.m_bSealBridgeShape = layout;
        m_para.m_dSealBridgeDistance2Middle = dm;
    }
    int Count() const { return static_cast<int>(m_doc.m_arrCurves.GetSize()); }
    CCompoundCurve* At(int i) const { return m_doc.m_arrCurves[i]; }

    CRuviRIDoc m_doc;
    CSealPartPara m_para;
    CSealPartGenerator m_gen;
    ProgressLog m_progress;
};

// The first vertex, the vertex count, and whether start and end meet.
void ExpectClosed(CCompoundCurve* curve) {
    const auto v = VerticesOf(curve);
    // A failed ASSERT leaves only this helper, not the calling test. It is needed because front()
    // and back() require at least one vertex.
    ASSERT_GE(v.size(), 3u);
    EXPECT_NEAR(v.front().first, v.back().first, 1e-9);
    EXPECT_NEAR(v.front().second, v.back().second, 1e-9);
}

}  // namespace

TEST_F(SealParts, PlainRoundPart) {
    Round(100, 60, 80, 10, 4, 90);
    // The two arguments are the lower left corner of the part's box, so a radius of 50 puts the
    // centre at (50, 50).
    ASSERT_TRUE(m_gen.GenerateRoundSeal(0, 0));
    // Outer circle, inner circle and four holes: six curves (each naming the other five).
    ASSERT_EQ(Count(), 6);
    // The order is fixed: outer circle, inner circle, then the holes anticlockwise from angle 0,
    // the first at x 50 + 40 = 90.
    const Circle expected[] = {{50, 50, 50}, {50, 50, 30}, {90, 50, 5},
                               {50, 90, 5},  {10, 50, 5},  {50, 10, 5}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        CCompoundCurve* c = At(i);
        const Circle& want = expected[i];
        const Circle got = CircleOf(c);
        EXPECT_EQ(c->m_bCircle, 1);
        // The stored radius is exact, while the box taken from the vertices matches only to within
        // 0.05.
        EXPECT_NEAR(c->m_dRadius, want.r, 1e-12);
        EXPECT_NEAR(got.cx, want.cx, 0.05);
        EXPECT_NEAR(got.cy, want.cy, 0.05);
        EXPECT_NEAR(got.r, want.r, 0.05);
        EXPECT_EQ(c->m_iIndex, i);
        EXPECT_EQ(c->m_pDoc, &m_doc);
        ASSERT_EQ(c->m_aiBoxLock.GetSize(), 5);
        // The list names the other curves of the part in rising order and skips the curve itself:
        // curve 2 holds 0, 1, 3, 4, 5.
        int k = 0;
        for (int other = 0; other < 6; ++other) {
            if (other != i) {
                EXPECT_EQ(c->m_aiBoxLock[k++], other);
            }
        }
        // Each curve, holes included, carries the box of the whole part and not its own.
        EXPECT_EQ(c->m_boxOriginal.m_dMinX, 0.0);
        EXPECT_EQ(c->m_boxOriginal.m_dMaxX, 100.0);
        EXPECT_EQ(c->m_boxOriginal.m_dMinY, 0.0);
        EXPECT_EQ(c->m_boxOriginal.m_dMaxY, 100.0);
    }
    EXPECT_EQ(At(0)->m_bOuter, 1);
    for (int i = 1; i < 6; ++i) {
        EXPECT_EQ(At(i)->m_pParent, At(0)) << i;
    }
    EXPECT_TRUE(m_progress.positions.empty());  // one copy: no progress window
}

TEST_F(SealParts, RoundPartEdgeCases) {
    // The curves value counts the outer circle too. Without the inner circle that makes 1 + 4 = 5,
    // without holes 1 + 1 = 2, and with everything 1 + 1 + 4 = 6. The radii 0.5 and 0.1 are
    // themselves already too small to give a curve.
    struct Case {
        const char* name;
        double d3, d;
        int n;
        double a;
        int curves;
    } cases[] = {
        {"inner radius 0.5 is no inner circle", 1.0, 10, 4, 90, 5},
        {"hole radius 0.1 is no hole", 60, 0.2, 4, 90, 2},
        {"no holes for a count of 0", 60, 10, 0, 90, 2},
        {"angle is not derived from the count", 60, 10, 4, 45, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, because the generator adds to whatever the document holds.
        m_doc.DeleteContents();
        Round(100, c.d3, 80, c.d, c.n, c.a);
        ASSERT_TRUE(m_gen.GenerateRoundSeal(0, 0));
        EXPECT_EQ(Count(), c.curves);
    }
    // a 45 with n 4: holes at 0, 45, 90 and 135 degrees.
    for (int i = 0; i < 4; ++i) {
        // Reads the curves left over from the last case, so the 45 degree case has to stay at the
        // end of the table. Holes start at index 2, after the two circles.
        const Circle got = CircleOf(At(2 + i));
        EXPECT_NEAR(got.cx, 50 + 40 * std::cos(i * 45 * kDeg), 0.05) << i;
        EXPECT_NEAR(got.cy, 50 + 40 * std::sin(i * 45 * kDeg), 0.05) << i;
    }
}

TEST_F(SealParts, RoundCopiesAlongXWithProgress) {
    Round(100, 60, 80, 10, 4, 90);
    m_gen.m_values.m_circle_totalNum_x = 3;
    m_gen.m_values.m_circle_totalNum_y = 1;
    // The gap is measured between the outlines, so the pitch is 100 + 5 = 105 and three copies of
    // six curves make 18.
    m_gen.m_values.m_circle_gap = 5;
    ASSERT_TRUE(m_gen.GenerateRoundSeal(0, 0));
    ASSERT_EQ(Count(), 18);
    EXPECT_EQ(m_progress.caption, "Processing..");
    EXPECT_EQ(m_progress.lower, 0);
    EXPECT_EQ(m_progress.upper, 3);
    // The position moves once per copy, and the first part counts as one.
    EXPECT_EQ(m_progress.positions, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(m_progress.closed);
    for (int cell = 1; cell < 3; ++cell) {
        for (int k = 0; k < 6; ++k) {
            CCompoundCurve* copy = At(cell * 6 + k);
            // A tolerance of 1e-9 is enough here, since a copy has the same vertices as its
            // source, only shifted, and the approximation of the circle cancels out.
            EXPECT_NEAR(CircleOf(copy).cx, CircleOf(At(k)).cx + 105.0 * cell, 1e-9);
            EXPECT_EQ(copy->m_iIndex, cell * 6 + k);
            EXPECT_EQ(copy->m_aiBoxLock.GetSize(), 5);
            // The indices in a copy's list have to be moved along with it. In the copy that starts
            // at 12, curve 12 names 13 first and the other five name 12 first; unshifted numbers
            // would point back into the first part.
            EXPECT_EQ(copy->m_aiBoxLock[0], cell * 6 + (k == 0 ? 1 : 0));
            EXPECT_DOUBLE_EQ(copy->m_boxOriginal.m_dMinX, 105.0 * cell);
            EXPECT_DOUBLE_EQ(copy->m_boxOriginal.m_dMaxX, 105.0 * cell + 100.0);
        }
    }
    // The copies are in the document's curve groups too.
    int grouped = 0;
    for (CCurveGroup* page : m_doc.m_arrPages) {
        grouped += page->GetCount();
    }
    EXPECT_EQ(grouped, 18);
}

TEST_F(SealParts, InchValuesAreConvertedAndDivisionWinsOverBridges) {
    g_iDisplayUnit = 1;
    // An outer diameter of 4 inches is 101.6 mm, so the radius becomes 50.8. The zeros leave only
    // the outer circle.
    Round(4, 0, 0, 0, 0, 0);
    ASSERT_TRUE(m_gen.GenerateRoundSeal(0, 0));
    ASSERT_EQ(Count(), 1);
    EXPECT_NEAR(At(0)->m_dRadius, 50.8, 1e-6);
    g_iDisplayUnit = 0;

    m_doc.DeleteContents();
    Round(100, 60, 80, 10, 4, 90);
    // Bridges and division are both switched on here, and the result has to be the divided part.
    Bridges(6, 0, 0, 0);
    m_para.m_circle_division = true;
    m_para.m_circle_division_type = 0;
    m_para.m_circle_division_angle_gap = 90;
    ASSERT_TRUE(m_gen.GenerateRoundSeal(0, 0));
    EXPECT_EQ(Count(), 8);  // four segments and four holes
    // With division the first curve is a ring segment, so it is no longer marked as a circle.
    EXPECT_EQ(At(0)->m_bCircle, 0);
}

namespace {

// Sets the outer sides, the sides of the cut-out and its corner radius. Hole sizes and counts are
// left as they are, so a test has to set those itself.
void SetRect(CSealPartPara& v, double L, double W, double Li, double Wi, double rr) {
    v.m_rect_length_distance_3 = L;
    v.m_rect_width_distance_3 = W;
    v.m_rect_length_distance_4 = Li;
    v.m_rect_width_distance_4 = Wi;
    v.m_dInnerRoundRadius = rr;
}

}  // namespace

TEST_F(SealParts, RectangularPartHoles) {
    CSealPartPara& v = m_gen.m_values;
    SetRect(v, 200, 100, 0, 0, 0);
    v.m_rect_diameter = 10;
    // Holes start 10 in from the edges. Four columns at a pitch of 60 stand at 10, 70, 130 and
    // 190, and two rows at a pitch of 80 stand at 10 and 90; with the outline that makes 9 curves.
    v.m_rect_length_distance_1 = 10;
    v.m_rect_width_distance_1 = 10;
    v.m_rect_width_distance_2 = 80;
    v.m_rect_width_count = 2;
    v.m_rect_length_distance_2 = 60;
    v.m_rect_length_count = 4;
    ASSERT_TRUE(m_gen.GenerateRectSeal(0, 0));
    ASSERT_EQ(Count(), 9);
    const auto outline = VerticesOf(At(0));
    EXPECT_EQ(outline.front(), std::make_pair(0.0, 0.0));
    // The four corner holes come first, the bottom pair before the top pair, followed by the inner
    // columns from left to right.
    const std::pair<double, double> holes[] = {{10, 10}, {190, 10}, {10, 90},  {190, 90},
                                               {70, 10}, {70, 90},  {130, 10}, {130, 90}};
    for (int i = 0; i < 8; ++i) {
        const Circle got = CircleOf(At(1 + i));
        EXPECT_NEAR(got.cx, holes[i].first, 0.05) << i;
        EXPECT_NEAR(got.cy, holes[i].second, 0.05) << i;
        EXPECT_EQ(At(1 + i)->m_pParent, At(0)) << i;
    }
    EXPECT_EQ(At(0)->m_boxOriginal.m_dMaxX, 200.0);
    // The drawing extents the fit uses cover the part.
    EXPECT_NEAR(m_doc.m_dMaxX, 200.0, 1e-9);
    EXPECT_NEAR(m_doc.m_dMaxY, 100.0, 1e-9);

    // Counts below 2 act as 2: the corner holes only.
    m_doc.DeleteContents();
    // The values 0 and 1 both act as 2, so one outline and four corner holes remain.
    v.m_rect_width_count = 0;
    v.m_rect_length_count = 1;
    ASSERT_TRUE(m_gen.GenerateRectSeal(0, 0));
    EXPECT_EQ(Count(), 5);
}

TEST_F(SealParts, RectangularCutOut) {
    // The radius 20.5 is more than half of the width 40 and is dropped as a whole, not cut back to
    // 20. At exactly 20 the rounding stays, although the short sides then have no length left. An
    // innerSegments value of -1 means the vertex count is not fixed.
    struct Case {
        const char* name;
        double Li, Wi, rr;
        int curves;
        int innerSegments;  // vertices of the cut-out: 5 for square corners
    } cases[] = {
        {"Li 0.5 gives no cut-out", 0.5, 40, 0, 1, 0},
        {"rr above half the width gives square corners", 100, 40, 20.5, 2, 5},
        {"rr of half the width keeps the eight entities", 100, 40, 20, 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc.DeleteContents();
        SetRect(m_gen.m_values, 200, 100, c.Li, c.Wi, c.rr);
        // A hole diameter of 0 leaves the holes out, so curve 1 can only be the cut-out.
        m_gen.m_values.m_rect_diameter = 0;
        ASSERT_TRUE(m_gen.GenerateRectSeal(0, 0));
        ASSERT_EQ(Count(), c.curves);
        if (c.curves == 2) {
            const auto v = VerticesOf(At(1));
            // The cut-out is centred: (200 - 100) / 2 = 50 and (100 - 40) / 2 = 30. With rounded
            // corners it starts after the first arc, at x 50 + 20 = 70.
            EXPECT_EQ(v.front(), std::make_pair(50.0 + (c.innerSegments == 5 ? 0.0 : c.rr), 30.0));
            if (c.innerSegments == 5) {
                // Four corners, with the first one repeated to close the outline.
                EXPECT_EQ(v.size(), 5u);
            } else {
                EXPECT_GT(v.size(), 20u);  // rounded ends
                const CBox3D box = At(1)->GetBoundingRect(true);
                EXPECT_NEAR(box.m_dMinX, 50.0, 1e-6);
                EXPECT_NEAR(box.m_dMaxX, 150.0, 1e-6);
            }
            ExpectClosed(At(1));
        }
    }
}

TEST_F(SealParts, RectangularCopies) {
    SetRect(m_gen.m_values, 200, 100, 0, 0, 0);
    m_gen.m_values.m_rect_totalNum_x = 2;
    m_gen.m_values.m_rect_totalNum_y = 2;
    m_gen.m_values.m_rect_gap = 10;
    ASSERT_TRUE(m_gen.GenerateRectSeal(0, 0));
    ASSERT_EQ(Count(), 4);
    // The pitch is the side plus the gap: 200 + 10 = 210 in x and 100 + 10 = 110 in y. The copies
    // run up a column in y before x moves on.
    const std::pair<double, double> moves[] = {{0, 0}, {0, 110}, {210, 0}, {210, 110}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(VerticesOf(At(i)).front(), moves[i]) << i;
        EXPECT_DOUBLE_EQ(At(i)->m_boxOriginal.m_dMinY, moves[i].second);
    }
    EXPECT_EQ(m_progress.positions, (std::vector<int>{1, 2, 3, 4}));
    // The drawing extents have to grow with the copies: the second column starts at 210 and ends
    // at 210 + 200 = 410.
    EXPECT_NEAR(m_doc.m_dMaxX, 410.0, 1e-9);
}

namespace {

// The arc entity of a piece is gone after AddCompoundCurve; the piece is checked on its vertices.
bool HasVertexNear(CCompoundCurve* curve, double x, double y, double tol = 1e-4) {
    // The tolerance holds for x and y separately, so the accepted area is a square around the
    // point. The loop goes over vertices only; a point that lies on an edge between two of them is
    // not found.
    for (const auto& [vx, vy] : VerticesOf(curve)) {
        if (std::fabs(vx - x) < tol && std::fabs(vy - y) < tol) {
            return true;
        }
    }
    return false;
}

}  // namespace

TEST_F(SealParts, BridgedPartLayoutZero) {
    Round(100, 60, 0, 0, 0, 0);
    // A bridge 6 wide leaves a band from y 47 to 53 across the inner circle. Its edges meet the
    // circle at asin(3 / 30) = 5.7392 degrees, where x is 50 + 30 * cos(5.7392) = 79.8496.
    Bridges(6, 0, 0, 0);
    ASSERT_TRUE(m_gen.GenerateRoundSeal(0, 0));
    ASSERT_EQ(Count(), 3);  // outer circle, U, R
    const auto u = VerticesOf(At(1));
    // The upper piece starts in the middle of its straight edge and runs to the right; the lower
    // one below starts likewise and runs to the left.
    EXPECT_NEAR(u[0].first, 50, 1e-9);
    EXPECT_NEAR(u[0].second, 53, 1e-9);
    EXPECT_NEAR(u[1].first, 79.8496, 1e-4);
    EXPECT_NEAR(u[1].second, 53, 1e-9);
    // The main arc from 5.7392 to 174.2608 degrees: its ends on the inner circle.
    EXPECT_TRUE(
        HasVertexNear(At(1), 50 + 30 * std::cos(174.2608 * kDeg), 50 + 30 * std::sin(174.2608 * kDeg), 1e-3));
    const auto r = VerticesOf(At(2));
    EXPECT_NEAR(r[0].second, 47, 1e-9);
    EXPECT_NEAR(r[1].first, 20.1504, 1e-4);
    EXPECT_TRUE(
        HasVertexNear(At(2), 50 + 30 * std::cos(354.2608 * kDeg), 50 + 30 * std::sin(354.2608 * kDeg), 1e-3));
    for (int i = 0; i < 3; ++i) {
        ExpectClosed(At(i));
        // Each of the three curves names the other two.
        EXPECT_EQ(At(i)->m_aiBoxLock.GetSize(), 2);
    }
    EXPECT_EQ(At(1)->m_pParent, At(0));
    EXPECT_EQ(At(2)->m_pParent, At(0));
}

TEST_F(SealParts, BridgedPartFilletsClampsAndLayouts) {
    Round(100, 60, 0, 0, 0, 0);
    // A fillet of radius 2 has its centre 3 + 2 = 5 above the middle line and 30 - 2 = 28 from the
    // part's centre. That gives alpha1 = asin(5 / 28) = 10.2866 degrees, and the straight edge
    // ends at 28 * cos(alpha1) = 27.55 from the middle.
    Bridges(6, 2, 0, 0);
    ASSERT_TRUE(m_gen.GenerateRoundSeal(0, 0));
    ASSERT_EQ(Count(), 3);
    // alpha1 = 10.2866 degrees: the straight edges end at 50 +- 27.5500, the fillets touch the
    // inner circle at the corner angles.
    EXPECT_NEAR(VerticesOf(At(1))[1].first, 77.5500, 1e-4);
    EXPECT_NEAR(VerticesOf(At(2))[1].first, 22.4500, 1e-4);
    EXPECT_TRUE(
        HasVertexNear(At(1), 50 + 30 * std::cos(10.2866 * kDeg), 50 + 30 * std::sin(10.2866 * kDeg), 1e-3));
    EXPECT_TRUE(
        HasVertexNear(At(2), 50 + 30 * std::cos(-10.2866 * kDeg), 50 + 30 * std::sin(-10.2866 * kDeg), 1e-3));

    // firstY is 50 + dm + half the bridge width, after the values have been limited. Layout 2
    // gives 50 + 12 + 3 = 65; layout 1 with dm raised from 2 to 6 gives 50 + 6 + 3 = 59; a width
    // cut from 25 to 10 gives 50 + 5 = 55. The pieces value leaves out the outer circle, and a
    // firstY of -1 marks the case that falls back to a whole inner circle.
    struct Case {
        const char* name;
        double d3, bw, rb;
        int layout;
        double dm;
        int pieces;
        double firstY;  // y of the first piece's start
    } cases[] = {
        {"bw 25 at R 20 becomes 10", 40, 25, 0, 0, 0, 2, 55},
        {"rb 12 at R 20 becomes 5", 40, 6, 12, 0, 0, 2, 53},
        {"layout 1 raises dm to bw", 60, 6, 0, 1, 2, 3, 59},
        {"layout 0 with dm 5", 60, 6, 0, 0, 5, 2, 58},
        {"layout 2", 60, 6, 1, 2, 12, 4, 65},
        {"layout 3", 60, 6, 1, 3, 0, 3, 53},
        {"layout 7 as 0", 60, 6, 0, 7, 0, 2, 53},
        {"bw 0 is a plain part", 60, 0, 0, 0, 0, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc.DeleteContents();
        Round(100, c.d3, 0, 0, 0, 0);
        Bridges(c.bw, c.rb, c.layout, c.dm);
        ASSERT_TRUE(m_gen.GenerateRoundSeal(0, 0));
        ASSERT_EQ(Count(), 1 + c.pieces);
        for (int i = 0; i < Count(); ++i) {
            ExpectClosed(At(i));
        }
        if (c.firstY >= 0) {
            EXPECT_NEAR(VerticesOf(At(1))[0].second, c.firstY, 1e-9);
        } else {
            // Without a bridge width the inner circle has to come back as a true circle of radius
            // 30, not as a closed piece made of arcs.
            EXPECT_EQ(At(1)->m_bCircle, 1);
            EXPECT_EQ(At(1)->m_dRadius, 30.0);
        }
    }
    // Layout 1 with dm 2 -> 6: the band M spans -3 to 3.
    m_doc.DeleteContents();
    // The two bridges lie 6 above and 6 below the middle and are 6 wide, so they cover 3 to 9 on
    // either side. The band between them is the third piece, at index 3 after the outer circle.
    Bridges(6, 0, 1, 2);
    Round(100, 60, 0, 0, 0, 0);
    ASSERT_TRUE(m_gen.GenerateRoundSeal(0, 0));
    const CBox3D band = At(3)->GetBoundingRect(true);
    EXPECT_NEAR(band.m_dMinY, 47, 1e-9);
    EXPECT_NEAR(band.m_dMaxY, 53, 1e-9);
    EXPECT_NEAR(band.m_dMinX, 20, 0.01);  // both side arcs bulge out to the inner circle
    EXPECT_NEAR(band.m_dMaxX, 80, 0.01);
}

TEST_F(SealParts, DivisionBoundaries) {
    std::vector<double> q;
    std::vector<double> p;
    // Starting from 0 with a step of 90, the boundaries are 90, 180, 270 and 360 degrees.
    ASSERT_TRUE(CSealPartGenerator::DivisionBoundaries(0, 90, 0, false, 100, 60, q, p));
    ASSERT_EQ(q.size(), 5u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(q[k] / kDeg, 90.0 * (k + 1), 1e-9);
    }
    // The first boundary is repeated at the end as the same value, not a turn higher, so that each
    // segment can be taken from a pair of neighbours and the last one closes the ring.
    EXPECT_EQ(q[4], q[0]);
    // 100 does not divide 360: the boundaries are 100, 200, 300 and then 360, which leaves one
    // segment of only 60 degrees.
    ASSERT_TRUE(CSealPartGenerator::DivisionBoundaries(0, 100, 0, false, 100, 60, q, p));
    ASSERT_EQ(q.size(), 5u);
    EXPECT_NEAR(q[2] / kDeg, 300, 1e-9);
    EXPECT_NEAR(q[3] / kDeg, 360, 1e-9);
    // For steps that divide the full turn, no additional sliver segment may appear through
    // rounding. A step of 24 gives 360 / 24 = 15 boundaries and the repeated first one.
    for (double step : {60.0, 24.0, 20.0, 15.0, 10.0}) {
        ASSERT_TRUE(CSealPartGenerator::DivisionBoundaries(0, step, 0, false, 100, 60, q, p));
        EXPECT_EQ(q.size(), static_cast<size_t>(std::lround(360 / step)) + 1) << step;
    }
    ASSERT_TRUE(CSealPartGenerator::DivisionBoundaries(0, 90, 30, false, 100, 60, q, p));
    // A connect length of 30 slants the cut, so its two ends lie at different angles.
    EXPECT_NEAR((p[0] - q[0]) / kDeg, 12.5424, 1e-4);
    ASSERT_TRUE(CSealPartGenerator::DivisionBoundaries(0, 90, 30, true, 100, 60, q, p));
    EXPECT_EQ(p[0], q[0]);  // dovetail cuts are radial
    // With a step of zero or NaN the boundaries would never get round the circle, so both are
    // refused through the return value.
    EXPECT_FALSE(CSealPartGenerator::DivisionBoundaries(0, 0, 0, false, 100, 60, q, p));
    EXPECT_FALSE(CSealPartGenerator::DivisionBoundaries(0, std::nan(""), 0, false, 100, 60, q, p));
}

TEST_F(SealParts, DividedPartLineJoints) {
    Round(100, 60, 80, 10, 4, 90);
    m_para.m_circle_division = true;
    m_para.m_circle_division_type = 0;
    m_para.m_circle_division_angle_gap = 90;
    // The first boundary is start plus step, 45 + 90 = 135 degrees, which is why segment 0 begins
    // there and not at 45.
    m_para.m_circle_division_angle_start = 45;
    m_para.m_circle_division_connect_len = 10;
    ASSERT_TRUE(m_gen.GenerateRoundSeal(0, 0));
    // Four segments at indices 0 to 3 are followed by the four holes at 4 to 7.
    ASSERT_EQ(Count(), 8);
    // The first segment starts on the inner circle at 135 degrees minus phi 0.1.
    const auto v = VerticesOf(At(0));
    EXPECT_NEAR(v[0].first, 50 + 30 * std::cos(kDeg * 135 - 0.1), 1e-9);
    EXPECT_NEAR(v[0].second, 50 + 30 * std::sin(kDeg * 135 - 0.1), 1e-9);
    for (int i = 0; i < 8; ++i) {
        ExpectClosed(At(i));
    }
    // Each hole is grouped with the segment that contains it: hole 1 at 90 degrees lies in the
    // last segment, which closes the ring from 45 to 135 degrees.
    for (int i = 4; i < 8; ++i) {
        // With no single outer circle any more, a hole takes its parent, and with it the box of
        // the whole group, from its segment.
        ASSERT_NE(At(i)->m_pParent, nullptr) << i;
        EXPECT_EQ(At(i)->m_boxOriginal.m_dMinX, At(i)->m_pParent->m_boxOriginal.m_dMinX) << i;
    }
    EXPECT_EQ(At(5)->m_pParent, At(3));

    m_doc.DeleteContents();
    m_para.m_circle_division_single_output = 1;
    ASSERT_TRUE(m_gen.GenerateRoundSeal(0, 0));
    // Single output leaves one curve in the document, so the holes are left out as well.
    EXPECT_EQ(Count(), 1);

    m_doc.DeleteContents();
    m_para.m_circle_division_angle_gap = 60;
    m_para.m_circle_division_single_output = 0;
    m_para.m_circle_division_connect_len = 0;
    ASSERT_TRUE(m_gen.GenerateRoundSeal(0, 0));
    // 360 / 60 = 6 segments; the four holes do not depend on the division.
    EXPECT_EQ(Count(), 6 + 4);
}

TEST_F(SealParts, DividedPartDovetailJoints) {
    // The hole values are all 0, so the count below is segments only: 360 / 90 = 4.
    Round(100, 40, 0, 0, 0, 0);
    m_para.m_circle_division = true;
    m_para.m_circle_division_type = 1;
    m_para.m_circle_division_angle_gap = 90;
    m_para.m_circle_division_single_output = 1;  // no effect on dovetail joints
    m_para.m_circle_division_initialLen = 5;
    m_para.m_circle_division_ncount = 3;
    m_para.m_circle_division_depth = 3;
    m_para.m_circle_division_anglex = 60;
    ASSERT_TRUE(m_gen.GenerateRoundSeal(0, 0));
    ASSERT_EQ(Count(), 4);
    for (int i = 0; i < 4; ++i) {
        ExpectClosed(At(i));
    }
}

TEST(DovetailCut, TheLinesOfOneCut) {
    // The cut runs along x from 0 to 100 with a straight lead of 10 at either end, 3 teeth and
    // gaps counted together, a depth of 5 and flanks at 60 degrees.
    auto lines =
        CSealPartGenerator::BuildDovetailCutLine(CDot(0, 0, 0), CDot(100, 0, 0), 10, 3, 5, 60 * kDeg, true);
    // A flank moves 5 / tan(60) = 2.8868 sideways, so each of the three stretches is 5.7735 wider
    // on its broad side. The narrow width w follows from 3w + 5.7735 = 80, which gives 24.7422.
    // The first tooth leaves the base at 10 and 34.7422 and is 30.5156 wide at its tip, from
    // 7.1132 to 37.6289, so it locks in the other side. Two leads, three stretches and four flanks
    // make 9 lines.
    const double expected[][4] = {{0, 0, 10, 0},
                                  {10, 0, 7.1132, 5},
                                  {7.1132, 5, 37.6289, 5},
                                  {37.6289, 5, 34.7422, 0},
                                  {34.7422, 0, 65.2578, 0},
                                  {65.2578, 0, 62.3711, 5},
                                  {62.3711, 5, 92.8868, 5},
                                  {92.8868, 5, 90, 0},
                                  {90, 0, 100, 0}};
    ASSERT_EQ(lines.size(), 9u);
    for (size_t i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(lines[i]->m_pStartDot->m_dX, expected[i][0], 1e-4);
        EXPECT_NEAR(lines[i]->m_pStartDot->m_dY, expected[i][1], 1e-4);
        EXPECT_NEAR(lines[i]->m_pEndDot->m_dX, expected[i][2], 1e-4);
        EXPECT_NEAR(lines[i]->m_pEndDot->m_dY, expected[i][3], 1e-4);
        // The caller owns the returned lines and has to delete each of them.
        delete lines[i];
    }
    // nt 2 at 90 degrees: nt 3, square teeth.
    lines =
        CSealPartGenerator::BuildDovetailCutLine(CDot(0, 0, 0), CDot(100, 0, 0), 10, 2, 5, 90 * kDeg, true);
    ASSERT_EQ(lines.size(), 9u);
    // With upright flanks nothing is added for the slant, so the 80 between the leads is split
    // evenly into stretches of 26.6667.
    const double edges[] = {10, 36.6667, 63.3333, 90};
    for (int k = 0; k < 4; ++k) {
        // Flanks sit at the odd indices 1, 3, 5 and 7, between the lines along the cut. At 90
        // degrees both of their ends share one x.
        CLine* flank = lines[1 + 2 * k];
        EXPECT_NEAR(flank->m_pStartDot->m_dX, edges[k], 1e-4) << k;
        EXPECT_NEAR(flank->m_pEndDot->m_dX, edges[k], 1e-4) << k;
    }
    for (CLine* line : lines) {
        delete line;
    }
    // The flank angle is held to 22.5 .. 90 degrees.
    for (auto [given, used] : {std::pair{10.0, 22.5}, std::pair{120.0, 90.0}}) {
        // Compares a value outside the range with the limit it should be held to: 10 degrees has
        // to give the same lines as 22.5, and 120 the same as 90.
        auto a = CSealPartGenerator::BuildDovetailCutLine(CDot(0, 0, 0), CDot(100, 0, 0), 10, 3, 5,
                                                          given * kDeg, true);
        auto b = CSealPartGenerator::BuildDovetailCutLine(CDot(0, 0, 0), CDot(100, 0, 0), 10, 3, 5,
                                                          used * kDeg, true);
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_NEAR(a[i]->m_pEndDot->m_dX, b[i]->m_pEndDot->m_dX, 1e-12) << given;
            delete a[i];
            delete b[i];
        }
    }
}

TEST_F(SealParts, RefusalsLeaveTheJobUnchanged) {
    // Each case changes valid settings through set, which receives the dimensions first and the
    // bridge and division settings second. The rect flag chooses the generator, and text is the
    // number expected in m_nErrorText.
    struct Case {
        const char* name;
        std::function<void(CSealPartPara& values, CSealPartPara& para)> set;
        bool rect;
        int text;
    } cases[] = {
        {"outer diameter 0", [](CSealPartPara& v, CSealPartPara&) { v.m_circle_diameter_1 = 0; }, false,
         1981},
        {"rectangle side 0", [](CSealPartPara& v, CSealPartPara&) { v.m_rect_width_distance_3 = 0; }, true,
         1982},
        {"segment angle 0", [](CSealPartPara&, CSealPartPara& p) { p.m_circle_division_angle_gap = 0; },
         false, 1983},
        {"segment angle not a number",
         [](CSealPartPara&, CSealPartPara& p) { p.m_circle_division_angle_gap = std::nan(""); }, false, 1983},
        {"segment of 180 degrees",
         [](CSealPartPara&, CSealPartPara& p) { p.m_circle_division_angle_gap = 180; }, false, 1984},
        {"dovetail pitch not positive",
         [](CSealPartPara&, CSealPartPara& p) {
             p.m_circle_division_type = 1;
             // The ring is 50 - 30 = 20 wide, and two leads of 15 take up 30, which leaves less
             // than nothing for the teeth.
             p.m_circle_division_initialLen = 15;
         },
         false, 1985},
        {"no inner diameter", [](CSealPartPara& v, CSealPartPara&) { v.m_circle_diameter_3 = 0; }, false,
         1986},
        {"bridge arcsine out of range",
         [](CSealPartPara&, CSealPartPara& p) {
             // Division wins over bridges, so it has to be off for the bridge settings to be
             // looked at.
             p.m_circle_division = false;
             p.m_bAddBridge = true;
             p.m_dSealBridgeWidth = 6;
             p.m_bSealBridgeShape = 0;
             // The bridge edges would lie at 37 and 43 from the centre, beyond the inner radius of
             // 30, so there is no point where they meet the circle.
             p.m_dSealBridgeDistance2Middle = 40;
         },
         false, 1987},
        {"layout 3 with alpha0 above 45 degrees",
         [](CSealPartPara&, CSealPartPara& p) {
             p.m_circle_division = false;
             p.m_bAddBridge = true;
             p.m_dSealBridgeWidth = 28;
             p.m_dSealBridgeRadius = 7;
             p.m_bSealBridgeShape = 3;
         },
         false, 1987},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc.DeleteContents();
        // Restores the fields that an earlier case may have spoiled, so that exactly one setting
        // is wrong each time.
        Round(100, 60, 80, 10, 4, 90);
        SetRect(m_gen.m_values, 200, 100, 0, 0, 0);
        // Assigned in place, so the generator goes on reading the same object.
        m_para = CSealPartPara{};
        m_para.m_circle_division = true;
        m_para.m_circle_division_angle_gap = 90;
        m_para.m_circle_division_initialLen = 5;
        m_para.m_circle_division_depth = 3;
        // A curve already in the job stays the only one.
        m_doc.AddRectangleShape(500, 500, 10, 10);
        c.set(m_gen.m_values, m_para);
        MessageBoxRecorder boxes;
        const bool made = c.rect ? m_gen.GenerateRectSeal(0, 0) : m_gen.GenerateRoundSeal(0, 0);
        EXPECT_FALSE(made);
        // The rectangle added beforehand must be the only curve: a refusal may not leave part of a
        // seal behind.
        EXPECT_EQ(Count(), 1);
        EXPECT_EQ(boxes.Texts().size(), 1u);
        // Goes with the single message box and shows that the refusal came for the expected reason
        // and not from some other condition.
        EXPECT_EQ(m_gen.m_nErrorText, c.text);
    }
}

TEST_F(SealParts, DrawingOfEachKind) {
    // Draws four kinds of parts side by side into one picture for viewing by eye. The assertions
    // only cover that the parts are made and the picture is saved, not what it looks like.
    QImage image(900, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    auto paintAll = [&](double ox) {
        for (int i = 0; i < Count(); ++i) {
            const auto v = VerticesOf(At(i));
            for (size_t k = 1; k < v.size(); ++k) {
                // The scale is 2.2 pixels per unit. Image rows count downwards, so y is taken off
                // 280: a part from y 10 to 110 covers rows 258 to 38.
                painter.drawLine(QPointF(ox + v[k - 1].first * 2.2, 280 - v[k - 1].second * 2.2),
                                 QPointF(ox + v[k].first * 2.2, 280 - v[k].second * 2.2));
            }
        }
        // Emptied after drawing, so the next part is drawn alone at its own offset.
        m_doc.DeleteContents();
    };
    Round(100, 60, 80, 10, 4, 90);
    ASSERT_TRUE(m_gen.GenerateRoundSeal(10, 10));
    paintAll(0);
    Bridges(6, 2, 2, 12);
    ASSERT_TRUE(m_gen.GenerateRoundSeal(10, 10));
    paintAll(230);
    m_para.m_bAddBridge = false;
    m_para.m_circle_division = true;
    m_para.m_circle_division_type = 1;
    m_para.m_circle_division_angle_gap = 90;
    m_para.m_circle_division_initialLen = 4;
    m_para.m_circle_division_depth = 3;
    m_para.m_circle_division_ncount = 3;
    m_para.m_circle_division_anglex = 60;
    ASSERT_TRUE(m_gen.GenerateRoundSeal(10, 10));
    paintAll(450);
    SetRect(m_gen.m_values, 80, 100, 50, 60, 8);
    m_gen.m_values.m_rect_diameter = 6;
    m_gen.m_values.m_rect_length_distance_1 = 8;
    m_gen.m_values.m_rect_width_distance_1 = 8;
    m_gen.m_values.m_rect_width_distance_2 = 28;
    // Four rows at a pitch of 28 stand at 8, 36, 64 and 92, the last as far from the top edge as
    // the first from the bottom. The column count of 2 adds nothing between the left and right
    // holes.
    m_gen.m_values.m_rect_width_count = 4;
    m_gen.m_values.m_rect_length_count = 2;
    ASSERT_TRUE(m_gen.GenerateRectSeal(10, 10));
    paintAll(680);
    // Ends the painting before the image is saved, so that the picture is complete.
    painter.end();
    const QString folder = RUVIRI_SEAL_DRAWING_DIR;
    // Creates missing parent folders too and also succeeds if the folder is already there.
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(image.save(folder + "/seal-parts.png"));
}
