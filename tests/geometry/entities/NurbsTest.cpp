/*
 * Tests a cubic spline entity that keeps fit dots, control dots, knots and weights in separate
 * arrays. BuildPointArray samples the curve into m_Points, and Discretize needs that list before
 * it appends a run of dots to a caller's chain. Transforms, copying and archiving each treat the
 * arrays differently, so the tests change one array at a time and look at the rest. Where possible
 * the sampled or computed values are compared with the separate functions FindSpan, BasisFuns and
 * CurvePoint. The last tests go the other way and derive knots and control points from fit dots.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "geometry/entities/Line.h"
#include "geometry/entities/Nurbs.h"
#include "geometry/math/BSpline.h"
#include "tests/geometry/GeometryTestSupport.h"

namespace {

using geometry_test::LoadFailureCause;
using geometry_test::LoadObject;
using geometry_test::StoreObject;
using geometry_test::WithFirstSchema;

struct Xyz {
    double x, y, z;
};

// Appends to whatever the curve already holds and checks nothing, so tests can build invalid
// curves with it. A valid cubic needs four more knots than control points. Weights are left empty.
void SetCurve(CNurbs& curve, const std::vector<Xyz>& control, const std::vector<double>& knots) {
    for (const auto& p : control) {
        curve.ControlDotArray.Add(new CDot(p.x, p.y, p.z));
    }
    for (double k : knots) {
        curve.KnotArray.Add(k);
    }
}

// A clamped cubic whose chord-length knots run to 1000 mm; z values that the plane sampling drops.
void SetLongCurve(CNurbs& curve) {
    // Five control points need 5 + 3 + 1 = 9 knots. Repeating the end knots four times makes the
    // curve start at the first control point and finish at the last.
    SetCurve(curve, {{0, 0, 4}, {300, 200, 4}, {600, 300, -2}, {800, 100, 0}, {1000, 0, 1}},
             {0, 0, 0, 0, 400, 1000, 1000, 1000, 1000});
}

// The cubic Bezier over (0, 0), (0, 10), (10, 10), (10, 0).
void SetArch(CNurbs& curve) {
    // The arch is symmetric about x = 5. At parameter 0.5 its height is (3 * 10 + 3 * 10) / 8 =
    // 7.5, which the weight test relies on.
    SetCurve(curve, {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}}, {0, 0, 0, 0, 1, 1, 1, 1});
}

// Frees the dots that a discretization adds when the test ends. Front and Back index the array
// directly and need a chain that is not empty.
struct OwnedChain {
    CDotArray dots;
    ~OwnedChain() { DeleteDots(dots); }
    const CDot* Front() const { return dots[0]; }
    const CDot* Back() const { return dots[dots.GetSize() - 1]; }
};

TEST(Nurbs, DefaultsAndTheUnsupportedOperations) {
    CNurbs curve;
    EXPECT_EQ(curve.GetType(), 5);
    EXPECT_EQ(curve.m_iDegree, 3);
    EXPECT_EQ(curve.m_bClosed, 0);
    ASSERT_NE(curve.m_pStartDot, nullptr);
    EXPECT_TRUE(curve.GetStartDot()->IsAt(0, 0));
    EXPECT_TRUE(curve.GetEndDot()->IsAt(0, 0));
    EXPECT_EQ(curve.IsPrimitiveCurve(0, 0, 0), 0);
    // The answers do not depend on the position: a hit is reported for arbitrary coordinates, even
    // a million units away.
    EXPECT_EQ(curve.HitTest(1, 2, 0), 1);
    EXPECT_EQ(curve.IsPointOn(1e6, 1e6), 1);
    // Intersect returns 1 but writes no point, so a caller that trusts the result would go on with
    // its own old x and y. The markers 7 and 8 show that.
    double x = 7, y = 8;
    CLine line(0, 0, 10, 10);
    EXPECT_EQ(curve.Intersect(&line, 1, &x, &y), 1);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);

    SetArch(curve);
    curve.BuildPointArray();
    const INT_PTR count = curve.m_Points.GetSize();
    // A copy of the dot, not its pointer, so that a change made in place would show up in the
    // comparison.
    const CDot before = *curve.m_Points[count / 2];
    CDot centre(3, 3, 0), other(5, 9, 0);
    // Rotate and Mirror leave both the point list and the control points untouched.
    curve.Rotate(&centre, 1.0);
    curve.Mirror(&centre, &other);
    EXPECT_EQ(curve.m_Points.GetSize(), count);
    EXPECT_TRUE(curve.m_Points[count / 2]->IsAt(before.m_dX, before.m_dY));
    EXPECT_TRUE(curve.ControlDotArray[1]->IsAt(0, 10));
}

TEST(Nurbs, PointListSamplesThePlaneCurveAlongItsLength) {
    CNurbs curve;
    SetLongCurve(curve);
    // The length estimate runs past the last knot; with knots to 1000 that must still end.
    curve.BuildPointArray();
    const INT_PTR count = curve.m_Points.GetSize();
    ASSERT_GT(count, 1000);
    EXPECT_TRUE(curve.m_Points[0]->IsAt(0, 0));
    EXPECT_NEAR(curve.m_Points[count - 1]->m_dX, 1000, 1e-3);
    EXPECT_NEAR(curve.m_Points[count - 1]->m_dY, 0, 1e-3);

    const std::vector<double> knots = {0, 0, 0, 0, 400, 1000, 1000, 1000, 1000};
    // The same curve with z set to 0, in the float type that CurvePoint takes, as an independent
    // reference for the samples.
    const std::vector<cv::Point3f> control = {
        {0, 0, 0}, {300, 200, 0}, {600, 300, 0}, {800, 100, 0}, {1000, 0, 0}};
    double largestGap = 0;
    for (INT_PTR i = 0; i < count; ++i) {
        EXPECT_EQ(curve.m_Points[i]->m_dZ, 0);
        if (i > 0) {
            largestGap = std::max(largestGap, curve.m_Points[i]->DistanceTo(curve.m_Points[i - 1]));
        }
    }
    EXPECT_LT(largestGap, 1.2);
    // Each point is a curve point: the one at parameter 500 lies among them.
    cv::Point2f at500;
    // 4 is the index of the last control point and 3 the degree. Parameter 500 falls in the knot
    // span from 400 to 1000.
    CurvePoint(4, 3, knots.data(), control.data(), 500.0, &at500);
    double nearest = 1e9;
    for (INT_PTR i = 0; i < count; ++i) {
        nearest = std::min(nearest, curve.m_Points[i]->DistanceTo(at500.x, at500.y, 0));
    }
    // Neighbouring samples are less than 1.2 apart, so a point on the curve between two of them is
    // within about 0.6 of one.
    EXPECT_LT(nearest, 0.7);

    // Extents follow the list, and a second build keeps the list.
    EXPECT_NEAR(curve.m_box.m_dMaxX, 1000, 1e-3);
    EXPECT_EQ(curve.m_box.m_dMinZ, 0);
    curve.BuildPointArray();
    EXPECT_EQ(curve.m_Points.GetSize(), count);
}

TEST(Nurbs, PointListOfTinyAndUnusableCurves) {
    CNurbs tiny;
    // The curve is just 0.03 long, far below the sample spacing, and still yields its two ends.
    SetCurve(tiny, {{5, 5, 0}, {5.01, 5, 0}, {5.02, 5.01, 0}, {5.03, 5, 0}}, {0, 0, 0, 0, 1, 1, 1, 1});
    tiny.BuildPointArray();
    ASSERT_EQ(tiny.m_Points.GetSize(), 2);
    EXPECT_TRUE(tiny.m_Points[0]->IsAt(5, 5));
    EXPECT_NEAR(tiny.m_Points[1]->m_dX, 5.03, 1e-6);

    // Four control points need eight knots, and a cubic needs at least four control points. A knot
    // falling from 1 to 0.5 breaks the order, and equal knots leave no span of any width to
    // sample. Each of these has to give an empty list.
    const struct {
        const char* name;
        std::vector<Xyz> control;
        std::vector<double> knots;
    } unusable[] = {
        {"no data", {}, {}},
        {"too few knots", {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}}, {0, 0, 0, 0, 1, 1, 1}},
        {"too few control points", {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, {0, 0, 0, 1, 1, 1}},
        {"decreasing knots", {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}}, {0, 0, 0, 0, 1, 1, 0.5, 1}},
        {"all knots equal", {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}}, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : unusable) {
        SCOPED_TRACE(c.name);
        CNurbs curve;
        SetCurve(curve, c.control, c.knots);
        curve.BuildPointArray();
        EXPECT_TRUE(curve.m_Points.IsEmpty());
    }
}

TEST(Nurbs, DiscretizeRunsFromTheFirstToTheLastControlPoint) {
    CNurbs curve;
    SetArch(curve);
    OwnedChain chain;
    curve.Discretize(0.5, &chain.dots);
    EXPECT_TRUE(chain.dots.IsEmpty()) << "nothing before the point list is built";

    curve.BuildPointArray();
    curve.Discretize(0.5, &chain.dots);
    ASSERT_GT(chain.dots.GetSize(), 20);
    EXPECT_TRUE(chain.Front()->IsAt(0, 0));
    EXPECT_TRUE(chain.Back()->IsAt(10, 0));
    // No weights were set, yet Discretize leaves 14 in the array: one for each control point and
    // ten more.
    EXPECT_EQ(curve.WeightArray.GetSize(), 4 + 10);
    EXPECT_EQ(curve.m_bClosed, 0);
    double largestGap = 0;
    for (INT_PTR i = 1; i < chain.dots.GetSize(); ++i) {
        largestGap = std::max(largestGap, chain.dots[i]->DistanceTo(chain.dots[i - 1]));
    }
    // The step is a target for the spacing and not a strict bound, so gaps up to twice its size
    // are accepted.
    EXPECT_LT(largestGap, 2 * 0.5);

    // Into a chain that holds points the first point of the run is left out.
    const INT_PTR forward = chain.dots.GetSize();
    curve.Discretize(0.5, &chain.dots);
    // The first point is dropped because the chain is not empty, not because it coincides with the
    // chain's end: the chain ends at (10, 0) and the run begins at (0, 0).
    EXPECT_EQ(chain.dots.GetSize(), 2 * forward - 1);

    // Backwards the run starts at the last control point.
    OwnedChain backward;
    curve.m_nOrientation = 0;
    curve.Discretize(0.5, &backward.dots);
    ASSERT_EQ(backward.dots.GetSize(), forward);
    EXPECT_TRUE(backward.Front()->IsAt(10, 0));
    EXPECT_TRUE(backward.Back()->IsAt(0, 0));
    // Dot i of the backward run matches dot n - 1 - i of the first forward run, which still fills
    // the start of chain.
    EXPECT_TRUE(backward.dots[forward / 2]->IsAt(chain.dots[forward - 1 - forward / 2]->m_dX,
                                                 chain.dots[forward - 1 - forward / 2]->m_dY));
}

TEST(Nurbs, WeightsPullTheRationalCurve) {
    // With weights 1, 3, 3, 1 the middle height is (9 * 10 + 9 * 10) / (1 + 9 + 9 + 1) = 9. Equal
    // weights cancel out and give 7.5, the same as no weights at all.
    const struct {
        std::vector<double> weights;
        double topY;  // at the middle of the symmetric arch
    } cases[] = {{{}, 7.5}, {{1, 1, 1, 1}, 7.5}, {{1, 3, 3, 1}, 9.0}};
    for (const auto& c : cases) {
        CNurbs curve;
        SetArch(curve);
        for (double w : c.weights) {
            curve.WeightArray.Add(w);
        }
        curve.BuildPointArray();
        OwnedChain chain;
        curve.Discretize(0.25, &chain.dots);
        // No sample is sure to fall exactly at x = 5, so the nearest one is taken. The arch is
        // flat there, which lets the height tolerance be much tighter than the one for x.
        const CDot* middle = chain.dots[0];
        for (INT_PTR i = 0; i < chain.dots.GetSize(); ++i) {
            if (std::fabs(chain.dots[i]->m_dX - 5) < std::fabs(middle->m_dX - 5)) {
                middle = chain.dots[i];
            }
        }
        EXPECT_NEAR(middle->m_dX, 5, 0.25);
        EXPECT_NEAR(middle->m_dY, c.topY, 0.02);
    }
}

TEST(Nurbs, ClosedCurveEndsExactlyWhereItStarts) {
    CNurbs curve;
    // The last control point is 0.0005 from the first. That is close enough to count as closed,
    // and the final dot is then set to the exact start coordinates.
    SetCurve(curve, {{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0}, {0, 0.0005, 0}},
             {0, 0, 0, 0, 1, 2, 2, 2, 2});
    curve.BuildPointArray();
    OwnedChain chain;
    curve.Discretize(1.0, &chain.dots);
    EXPECT_EQ(curve.m_bClosed, 1);
    ASSERT_GT(chain.dots.GetSize(), 2);
    EXPECT_EQ(chain.Back()->m_dX, chain.Front()->m_dX);
    EXPECT_EQ(chain.Back()->m_dY, chain.Front()->m_dY);
}

TEST(Nurbs, SamplingStaysInsideItsArrays) {
    // A non-empty span at the index of the control-point count would need a control point past
    // the last; it is left out rather than read.
    CNurbs curve;
    // The last non-empty span, from 1 to 2, begins at knot index 4. A cubic would use control
    // points 1 to 4 there, but the last index is 3.
    SetCurve(curve, {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}}, {0, 0, 0, 0, 1, 2, 2, 2});
    curve.WeightArray.Add(1);  // fewer weights than control points count as 1
    // One dot placed by hand makes the point list non-empty without calling BuildPointArray.
    // SampleCurveBySpan below runs with no list at all.
    curve.m_Points.Add(new CDot(0, 0, 0));
    OwnedChain chain;
    curve.SampleCurve(&chain.dots, 0.5);
    ASSERT_GE(chain.dots.GetSize(), 2);
    EXPECT_TRUE(chain.Front()->IsAt(0, 0));
    EXPECT_TRUE(chain.Back()->IsAt(10, 0));

    // A span divided by its width over the step only.
    CNurbs bySpan;
    SetArch(bySpan);
    OwnedChain spans;
    bySpan.SampleCurveBySpan(&spans.dots, 0.1);
    EXPECT_GT(spans.dots.GetSize(), 2) << "no point list needed";
}

TEST(Nurbs, MoveAndScale) {
    CNurbs curve;
    SetArch(curve);
    // The fit dot and the start dot get positions of their own, so the test can tell which arrays
    // each transform reaches.
    curve.FitDotArray.Add(new CDot(1, 1, 1));
    curve.m_pStartDot->SetXYZ(2, 2, 0);
    curve.BuildPointArray();
    const INT_PTR count = curve.m_Points.GetSize();
    const CDot lastPoint = *curve.m_Points[count - 1];

    // Move shifts the control points, the sampled list and the box, and leaves the fit dots and
    // the stored start dot. Control point (0, 10) becomes (5, 9) with z 2.
    curve.Move(5, -1, 2);
    EXPECT_TRUE(curve.ControlDotArray[1]->IsAt(5, 9));
    EXPECT_EQ(curve.ControlDotArray[1]->m_dZ, 2);
    EXPECT_TRUE(curve.m_Points[count - 1]->IsAt(lastPoint.m_dX + 5, lastPoint.m_dY - 1));
    EXPECT_NEAR(curve.m_box.m_dMinX, 5, 1e-6);
    EXPECT_TRUE(curve.FitDotArray[0]->IsAt(1, 1));
    EXPECT_TRUE(curve.m_pStartDot->IsAt(2, 2));

    CDot centre(5, 0, 0);
    // Scaling about (5, 0) by 2 takes control point (5, 9) to (5, 18), the fit dot (1, 1) to (-3,
    // 2) and the start dot (2, 2) to (-1, 4). The z value of 2 is not scaled.
    curve.Scale(&centre, 2);
    EXPECT_TRUE(curve.ControlDotArray[1]->IsAt(5, 18));
    EXPECT_EQ(curve.ControlDotArray[1]->m_dZ, 2);
    EXPECT_TRUE(curve.FitDotArray[0]->IsAt(-3, 2));
    EXPECT_TRUE(curve.m_pStartDot->IsAt(-1, 4));
    // The point list stays as it was; an empty one is built from the scaled curve.
    EXPECT_EQ(curve.m_Points.GetSize(), count);
    EXPECT_TRUE(curve.m_Points[count - 1]->IsAt(lastPoint.m_dX + 5, lastPoint.m_dY - 1));
    // Scale rebuilds the list only if it is empty, so the old one is deleted first. A factor of 1
    // then leaves the curve as it is and gives the fresh samples: the last control point went from
    // (10, 0) to (15, -1) and then to (25, -2).
    DeleteDots(curve.m_Points);
    curve.Scale(&centre, 1);
    EXPECT_TRUE(curve.m_Points[curve.m_Points.GetSize() - 1]->IsAt(25, -2));

    // The ends follow the point list when asked.
    EXPECT_TRUE(curve.GetStartDot()->IsAt(5, -2));
    EXPECT_TRUE(curve.GetEndDot()->IsAt(25, -2));
}

TEST(Nurbs, CopiesFromAnotherCurveOrAnEntity) {
    CNurbs source;
    SetArch(source);
    source.FitDotArray.Add(new CDot(1, 1, 0));
    source.WeightArray.Add(2);
    source.m_nOrientation = 0;
    source.m_bClosed = 1;
    source.m_bUsed = 1;
    source.m_bHidden = 1;
    CNurbs copy;
    // The extra knot shows that CopyFrom appends. It stays at index 0 with the eight copied knots
    // behind it, so a target should be empty if it is to become an equal curve.
    copy.KnotArray.Add(-1);
    copy.CopyFrom(&source);
    EXPECT_EQ(copy.ControlDotArray.GetSize(), 4);
    // The control dots are new objects, so either curve can be changed or destroyed without the
    // other.
    EXPECT_NE(copy.ControlDotArray[0], source.ControlDotArray[0]);
    ASSERT_EQ(copy.KnotArray.GetSize(), 1 + 8);
    EXPECT_EQ(copy.KnotArray[0], -1);
    // Fit dots and weights are left out of the copy, so a weighted source gives a copy without its
    // weights.
    EXPECT_TRUE(copy.FitDotArray.IsEmpty());
    EXPECT_TRUE(copy.WeightArray.IsEmpty());
    EXPECT_EQ(copy.m_nOrientation, 0);
    EXPECT_EQ(copy.m_bClosed, 1);
    EXPECT_EQ(copy.m_bUsed, 1);
    EXPECT_EQ(copy.m_bHidden, 1);

    CLine line(1, 2, 3, 4);
    CNurbs fromLine(&line);
    EXPECT_EQ(fromLine.GetType(), 5);
    EXPECT_TRUE(fromLine.m_pStartDot->IsAt(1, 2));
    EXPECT_TRUE(fromLine.m_pEndDot->IsAt(3, 4));
    // The line's ends are copied into dots of the curve's own, not shared with the line.
    EXPECT_NE(fromLine.m_pStartDot, line.m_pStartDot);
}

TEST(Nurbs, ArchiveRoundTrip) {
    CNurbs curve;
    SetLongCurve(curve);
    curve.FitDotArray.Add(new CDot(1, 2, 3));
    curve.FitDotArray.Add(new CDot(4, 5, 6));
    for (double w : {1.0, 0.5, 2.0, 1.0, 1.0}) {
        curve.WeightArray.Add(w);
    }
    curve.m_bUsed = 1;
    // Sampling before storing fills the extents, which the record carries. The point list itself
    // is not stored, so a loaded curve has valid extents but needs BuildPointArray before
    // Discretize.
    curve.BuildPointArray();
    const auto bytes = StoreObject(&curve);

    const auto loaded = LoadObject<CNurbs>(bytes);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetType(), 5);
    EXPECT_EQ(loaded->m_bUsed, 1);
    EXPECT_EQ(loaded->m_bExtentsValid, 1);
    EXPECT_NEAR(loaded->m_dMaxX, 1000, 1e-3);
    EXPECT_EQ(loaded->m_iDegree, 3);
    EXPECT_EQ(loaded->m_bClosed, 0);
    EXPECT_TRUE(loaded->m_Points.IsEmpty());
    ASSERT_EQ(loaded->FitDotArray.GetSize(), 2);
    EXPECT_EQ(loaded->FitDotArray[1]->m_dZ, 6);
    ASSERT_EQ(loaded->ControlDotArray.GetSize(), 5);
    EXPECT_TRUE(loaded->ControlDotArray[2]->IsAt(600, 300));
    // The stored control point keeps its height, although sampling flattens the curve to z = 0.
    EXPECT_EQ(loaded->ControlDotArray[2]->m_dZ, -2);
    ASSERT_EQ(loaded->KnotArray.GetSize(), 9);
    EXPECT_EQ(loaded->KnotArray[4], 400);
    ASSERT_EQ(loaded->WeightArray.GetSize(), 5);
    EXPECT_EQ(loaded->WeightArray[2], 2.0);

    EXPECT_EQ(LoadFailureCause<CNurbs>(WithFirstSchema(bytes, 2)), CArchiveException::badSchema);

    // The record without curve data: four zero counts.
    CNurbs empty;
    const auto emptyLoaded = LoadObject<CNurbs>(StoreObject(&empty));
    ASSERT_NE(emptyLoaded, nullptr);
    EXPECT_TRUE(emptyLoaded->ControlDotArray.IsEmpty());
    EXPECT_TRUE(emptyLoaded->KnotArray.IsEmpty());
}

TEST(Nurbs, ArchiveRecordWithANegativeCountIsRefused) {
    CNurbs empty;
    auto bytes = StoreObject(&empty);
    // The last four bytes are the weight count.
    bytes[bytes.size() - 4] = 0xFF;
    bytes[bytes.size() - 3] = 0xFF;
    bytes[bytes.size() - 2] = 0xFF;
    bytes[bytes.size() - 1] = 0xFF;
    // Four 0xFF bytes read as the signed count -1. Loading has to stop with an exception before
    // that count is used as an array size.
    EXPECT_EQ(LoadFailureCause<CNurbs>(bytes), CArchiveException::badIndex);
}

TEST(Nurbs, BasisFunctionsMatchTheSpanEvaluation) {
    CNurbs curve;
    // Basis functions depend on the knots alone, so the curve needs no control points here.
    SetCurve(curve, {}, {0, 0, 0, 0, 1, 2, 2, 2, 2});
    const std::vector<double> knots = {0, 0, 0, 0, 1, 2, 2, 2, 2};
    for (double u : {0.25, 0.5, 1.3, 1.9}) {
        const int span = FindSpan(4, 3, u, knots.data());
        double expected[4];
        BasisFuns(span, u, 3, knots.data(), expected);
        // In a given span just four cubic basis functions differ from zero, those numbered span -
        // 3 to span. For u = 1.3 the span is 4, so functions 1 to 4 are compared.
        for (int j = 0; j < 4; ++j) {
            EXPECT_NEAR(curve.BasisFunction(span - 3 + j, 3, u), expected[j], 1e-12)
                << "u " << u << " j " << j;
        }
    }
    // Function 5 would need knots 5 to 9, but the last index is 8. Such an index gives 0, as does
    // a negative one.
    EXPECT_EQ(curve.BasisFunction(5, 3, 1.5), 0) << "past the knot vector";
    EXPECT_EQ(curve.BasisFunction(-1, 3, 1.5), 0);
}

TEST(Nurbs, ChordLengthKnotsOfAnOpenCurve) {
    CNurbs curve;
    for (const Xyz& p : std::vector<Xyz>{{0, 0, 0}, {3, 4, 0}, {3, 10, 0}, {3, 11, 0}}) {
        curve.FitDotArray.Add(new CDot(p.x, p.y, p.z));
    }
    ASSERT_EQ(curve.ComputeKnots(), 1);
    // The chords are 5, 6 and 1 long, 12 in total, so the inner knots are 5 / 12 and (5 + 6) / 12.
    // With four repeats at either end, four fit points give ten knots.
    const std::vector<double> expected = {0, 0, 0, 0, 5.0 / 12, 11.0 / 12, 1, 1, 1, 1};
    ASSERT_EQ(curve.KnotArray.GetSize(), static_cast<INT_PTR>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_DOUBLE_EQ(curve.KnotArray[i], expected[i]);
    }
    // The clamped knots suit an open curve. A closed one is refused with 0.
    curve.m_bClosed = 1;
    EXPECT_EQ(curve.ComputeKnots(), 0);
}

TEST(Nurbs, PeriodicInterpolationPassesThroughTheFitPoints) {
    const std::vector<Xyz> fit = {{0, 0, 0}, {40, -5, 0}, {60, 20, 0}, {30, 50, 0}, {-10, 30, 0}};
    CNurbs curve;
    for (const auto& p : fit) {
        curve.FitDotArray.Add(new CDot(p.x, p.y, p.z));
    }
    EXPECT_EQ(curve.InterpolateControlPoints(), 0) << "open curve";
    curve.m_bClosed = 1;
    curve.FitDotArray.Add(new CDot(0, 0, 0));  // a repeated first point is allowed
    ASSERT_EQ(curve.InterpolateControlPoints(), 1);
    const int m = static_cast<int>(fit.size());
    // The repeated first point is not counted: five distinct fit points give 5 + 3 = 8 control
    // points, where counting it would give 9.
    ASSERT_EQ(curve.ControlDotArray.GetSize(), m + 3);

    // The periodic knot vector of the chord lengths, three knots past each end.
    std::vector<double> t = {0};
    for (int i = 0; i < m; ++i) {
        const auto& a = fit[i];
        const auto& b = fit[(i + 1) % m];
        t.push_back(t.back() + std::hypot(b.x - a.x, b.y - a.y));
    }
    const double period = t.back();
    std::vector<double> knots;
    // k runs from -3 to 8, which gives twelve knots, four more than the eight control points.
    for (int k = -3; k <= m + 3; ++k) {
        // In C++ the remainder of a negative number is negative or zero, so m is added before the
        // second remainder. For k = -3 and m = 5 this gives 2, and floor(-0.6) = -1 moves the knot
        // one period back, to t[2] - period.
        const int wrapped = ((k % m) + m) % m;
        knots.push_back(t[wrapped] + period * std::floor(static_cast<double>(k) / m));
    }
    std::vector<cv::Point3f> control;
    for (INT_PTR i = 0; i < curve.ControlDotArray.GetSize(); ++i) {
        const CDot* d = curve.ControlDotArray[i];
        control.emplace_back(static_cast<float>(d->m_dX), static_cast<float>(d->m_dY), 0.0f);
    }
    // The loop includes i = m, where the parameter is the full period and the curve has to be back
    // at fit point 0.
    for (int i = 0; i <= m; ++i) {
        cv::Point2f c;
        CurvePoint(m + 2, 3, knots.data(), control.data(), t[i], &c);
        // The control points were narrowed to float for CurvePoint, so the tolerance is wider than
        // in the tests that stay in double.
        EXPECT_NEAR(c.x, fit[i % m].x, 1e-3) << "fit point " << i;
        EXPECT_NEAR(c.y, fit[i % m].y, 1e-3) << "fit point " << i;
    }
}

}  // namespace
