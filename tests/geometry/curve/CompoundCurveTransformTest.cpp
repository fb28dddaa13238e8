/*
 * Checks how a compound curve keeps its parallel forms in step when it is moved, copied, scaled,
 * rotated, mirrored or offset: vertices, edge marks, draw coordinates, integer outline path,
 * machine blocks and boxes. Most cases build a small polygon, take its values before the operation
 * and compare them with the values afterwards, so they also pin down which forms an operation
 * leaves alone. The last test compares two ways of finding the orientation, one from the cleaned
 * path and one from the raw chain, over fixed and pseudo-random outlines.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>

#include "tests/geometry/CompoundCurveTestSupport.h"

namespace {

using curve_test::CurveTest;
using curve_test::Points;
using curve_test::Polygon;
using curve_test::Vertices;

constexpr double kPi = std::numbers::pi;

// A closed square with a machine block at each corner and a hover point.
std::unique_ptr<CCompoundCurve> SquareWithBlocks() {
    auto curve = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // A closed chain repeats its first vertex at the end, so this loop adds five blocks for four
    // corners, the first and the last both at (0, 0). The blocks get z = 1 while the vertices have
    // z = 0, which lets the move test see that neither height changes.
    for (INT_PTR i = 0; i < curve->m_aVertices.GetSize(); ++i) {
        const CDot* dot = curve->m_aVertices[i];
        curve->m_vecBlocks.push_back(new PointSegment(CPoint3D(dot->m_dX, dot->m_dY, 1), 1));
    }
    curve->HoverDot().SetXYZ(3, 4, 0);
    // Any non-zero value would do: the move, scale and mirror tests expect the state to be 0
    // afterwards, and starting from 0 would prove nothing here.
    curve->m_iPathState = 5;
    return curve;
}

// The floats come in x, y, z triples, so index 1 is the y of the first point and a loop over
// points steps by 3.
std::vector<float> DrawCoords(const CCompoundCurve& curve) {
    std::vector<float> coords;
    curve.GetDrawCoords(coords);
    return coords;
}

// Holds copies of the values rather than pointers into the curve, so a snapshot taken before an
// operation still shows the old state once the curve has changed.
struct Snapshot {
    Points vertices;
    Points marks;
    std::vector<float> draw;
    Points blocks;
    ClipperLib::Path path;
    CBox3D box;
    CBox3D original;
    double area;
    double length;

    explicit Snapshot(const CCompoundCurve& curve)
        : vertices(Vertices(curve)),
          draw(DrawCoords(curve)),
          path(curve.m_pathArea),
          box(curve.m_box),
          original(curve.m_boxOriginal),
          area(curve.m_dArea),
          length(curve.m_dLength) {
        for (INT_PTR i = 0; i < curve.m_aMarks.GetSize(); ++i) {
            marks.emplace_back(curve.m_aMarks[i]->m_dX, curve.m_aMarks[i]->m_dY);
        }
        for (const PointSegment* block : curve.m_vecBlocks) {
            blocks.emplace_back(block->GetEndPoint()->m_dX, block->GetEndPoint()->m_dY);
        }
    }
};

Points Shifted(const Points& points, double dx, double dy) {
    Points moved;
    for (const auto& [x, y] : points) {
        moved.emplace_back(x + dx, y + dy);
    }
    return moved;
}

// The size assertion guards the indexing below. A fatal failure in a helper leaves only the
// helper, so the calling test carries on with its next line.
void ExpectNear(const Points& actual, const Points& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].first, expected[i].first, 1e-9) << i;
        EXPECT_NEAR(actual[i].second, expected[i].second, 1e-9) << i;
    }
}

TEST_F(CurveTest, MoveShiftsEveryFormButTheBoxesAlsoInZ) {
    auto curve = SquareWithBlocks();
    const Snapshot before(*curve);
    curve->Move(1, 2, 3);
    const Snapshot after(*curve);
    ExpectNear(after.vertices, Shifted(before.vertices, 1, 2));
    ExpectNear(after.marks, Shifted(before.marks, 1, 2));
    ExpectNear(after.blocks, Shifted(before.blocks, 1, 2));
    for (INT_PTR i = 0; i < curve->m_aVertices.GetSize(); ++i) {
        EXPECT_EQ(curve->m_aVertices[i]->m_dZ, 0);
    }
    EXPECT_EQ(curve->m_vecBlocks[0]->GetEndPoint()->m_dZ, 1);
    // The z of 3 passed to Move must not reach the draw coordinates; only x and y of each triple
    // shift.
    for (std::size_t i = 0; i < before.draw.size(); i += 3) {
        EXPECT_FLOAT_EQ(after.draw[i], before.draw[i] + 1);
        EXPECT_FLOAT_EQ(after.draw[i + 1], before.draw[i + 1] + 2);
        EXPECT_FLOAT_EQ(after.draw[i + 2], before.draw[i + 2]);
    }
    ASSERT_EQ(after.path.size(), before.path.size());
    for (std::size_t i = 0; i < before.path.size(); ++i) {
        // The path holds integers at 10000 units per millimetre, so the move by (1, 2) adds 10000
        // and 20000.
        EXPECT_EQ(after.path[i].X, before.path[i].X + 10000);
        EXPECT_EQ(after.path[i].Y, before.path[i].Y + 20000);
    }
    EXPECT_EQ(after.box.m_dMinX, before.box.m_dMinX + 1);
    EXPECT_EQ(after.box.m_dMaxY, before.box.m_dMaxY + 2);
    // The boxes are the one form that follows the z argument.
    EXPECT_EQ(after.box.m_dMinZ, before.box.m_dMinZ + 3);
    EXPECT_EQ(after.original.m_dMaxZ, before.original.m_dMaxZ + 3);
    EXPECT_TRUE(curve_test::At(&curve->HoverDot(), 4, 6));
    EXPECT_EQ(curve->m_iPathState, 0);
    EXPECT_EQ(curve->m_bReady, 1);
    // The centre dot is not moved.
    EXPECT_TRUE(curve_test::At(&curve->m_centerDot, 5, 5));
    // The outline stays inside-out consistent: the moved point tests inside.
    EXPECT_TRUE(curve->ContainsPoint(6, 7));
}

TEST_F(CurveTest, PathMovesTruncateTowardZero) {
    CCompoundCurve curve;
    curve.m_pathArea = {{5, 5}, {-5, -5}};
    curve.Move(-0.00004, 0.00004, 0);
    EXPECT_EQ(curve.m_pathArea[0].X, 4);
    EXPECT_EQ(curve.m_pathArea[0].Y, 5);
    EXPECT_EQ(curve.m_pathArea[1].X, -5);
    EXPECT_EQ(curve.m_pathArea[1].Y, -4);
}

TEST_F(CurveTest, CopyMovedFillsAFreshCurve) {
    auto curve = SquareWithBlocks();
    // The layer matters for the speeds checked below: in the next test it stays unset, and a speed
    // of 100 arrives in the copy as 0.
    curve->m_nLayer = 2;
    curve->m_dSpeed1 = 100;
    curve->m_dSpeed4 = 400;
    curve->m_dCutterValue = 7;
    curve->m_iPathParam3 = 9;
    curve->m_iAuxB = 1;
    curve->m_bOuter = 0;
    CCompoundCurve copy;
    curve->CopyMoved(&copy, 5, -5, 99);
    ExpectNear(Vertices(copy), Shifted(Vertices(*curve), 5, -5));
    EXPECT_EQ(copy.m_aMarks.GetSize(), 4);
    EXPECT_EQ(DrawCoords(copy).size(), DrawCoords(*curve).size());
    EXPECT_FLOAT_EQ(DrawCoords(copy)[1], DrawCoords(*curve)[1] - 5);
    EXPECT_EQ(copy.m_pathArea[0].X, curve->m_pathArea[0].X + 50000);
    EXPECT_EQ(copy.m_box.m_dMinX, 5);
    EXPECT_EQ(copy.m_box.m_dMaxY, 5);
    // The z shift of 99 does not reach the box of the copy, unlike Move, which shifts its boxes in
    // z.
    EXPECT_EQ(copy.m_box.m_dMaxZ, 0);
    EXPECT_EQ(copy.m_bOuter, 0);
    EXPECT_EQ(copy.m_bClosed, 1);
    EXPECT_EQ(copy.m_bCCW, 1);
    EXPECT_EQ(copy.m_iAuxB, 1);
    // Length and area arrive as values, although the flags that would mark them valid stay 0 in
    // the copy.
    EXPECT_DOUBLE_EQ(copy.m_dLength, 40);
    EXPECT_DOUBLE_EQ(copy.m_dArea, 100);
    EXPECT_EQ(copy.m_nLayer, 2);
    EXPECT_EQ(copy.m_dSpeed4, 400);
    EXPECT_EQ(copy.m_dCutterValue, 7);
    EXPECT_EQ(copy.m_iPathParam3, 9);
    EXPECT_TRUE(curve_test::At(&copy.HoverDot(), 8, -1));
    // Neither copy flag: no blocks; the caches of the copy are not marked valid.
    EXPECT_TRUE(copy.m_vecBlocks.empty());
    EXPECT_EQ(copy.m_bBlocksCopied, 0);
    EXPECT_EQ(copy.m_bLengthValid, 0);
    EXPECT_EQ(copy.m_bAreaValid, 0);
    EXPECT_EQ(copy.m_bExtentsValid, 0);
}

TEST_F(CurveTest, CopyMovedCopiesHeadAttributesAndBlocksOnlyWhenAsked) {
    auto curve = SquareWithBlocks();
    curve->m_dSpeed1 = 100;
    CCompoundCurve unassigned;
    curve->CopyMoved(&unassigned, 1, 1, 0);
    EXPECT_EQ(unassigned.m_nLayer, -1);
    EXPECT_EQ(unassigned.m_dSpeed1, 0);

    // The flag is set on the source, not on the target, and travels to the copy along with the
    // blocks.
    curve->m_bCopyBlocksB = 1;
    CCompoundCurve withBlocks;
    curve->CopyMoved(&withBlocks, 1, 1, 0);
    ASSERT_EQ(withBlocks.m_vecBlocks.size(), curve->m_vecBlocks.size());
    // Different pointers show that each curve has its own block objects. The block at index 2
    // belongs to corner (10, 10), so its x becomes 11.
    EXPECT_NE(withBlocks.m_vecBlocks[0], curve->m_vecBlocks[0]);
    EXPECT_EQ(withBlocks.m_vecBlocks[2]->GetEndPoint()->m_dX, 11);
    EXPECT_EQ(withBlocks.m_bBlocksCopied, 1);
    EXPECT_EQ(withBlocks.m_bCopyBlocksB, 1);
    // Only a compound curve can be the target.
    CLine line(0, 0, 1, 1);
    // The target is taken as a general entity; a line is accepted as an argument but keeps its
    // start at (0, 0) instead of receiving anything.
    curve->CopyMoved(&line, 1, 1, 0);
    EXPECT_TRUE(curve_test::At(line.GetStartDot(), 0, 0));
}

TEST_F(CurveTest, ScaleAndRotateLeaveTheOutlineAndTheAreaAsTheyWere) {
    auto curve = SquareWithBlocks();
    const Snapshot before(*curve);
    CDot centre(10, 10, 0);
    curve->Scale(&centre, 2);
    // Each coordinate becomes 10 + 2 * (value - 10), so 0 turns into -10 while the corner at the
    // centre (10, 10) stays put.
    ExpectNear(Vertices(*curve), {{-10, -10}, {10, -10}, {10, 10}, {-10, 10}, {-10, -10}});
    EXPECT_DOUBLE_EQ(curve->m_dLength, 80);
    EXPECT_EQ(curve->m_box.m_dMinX, -10);
    EXPECT_EQ(curve->m_boxOriginal.m_dMaxY, 10);
    // Scale changes the vertices, marks, length and boxes only. The path, the area value and the
    // blocks still describe the square as it was before, so code that reads them after Scale gets
    // the old geometry.
    EXPECT_EQ(curve->m_pathArea, before.path);
    EXPECT_EQ(curve->m_dArea, before.area);
    ExpectNear(Snapshot(*curve).blocks, before.blocks);
    // Mark 1 is the midpoint of the first edge: (5, 0) scaled about (10, 10) by 2 gives (0, -10).
    EXPECT_TRUE(curve_test::At(curve->m_aMarks[1], 0, -10));
    EXPECT_EQ(curve->m_iPathState, 0);

    auto turned = SquareWithBlocks();
    CDot origin(0, 0, 0);
    // Rotate takes degrees, whereas RotateAboutOrigin further down takes radians; both quarter
    // turns must end at the same vertices.
    turned->Rotate(&origin, 90);
    ExpectNear(Vertices(*turned), {{0, 0}, {0, 10}, {-10, 10}, {-10, 0}, {0, 0}});
    EXPECT_NEAR(turned->m_box.m_dMinX, -10, 1e-9);
    EXPECT_NEAR(turned->m_box.m_dMaxY, 10, 1e-9);
    EXPECT_NEAR(turned->m_boxOriginal.m_dMaxX, 0, 1e-9);
    // The snapshot came from another square, but both were built alike, so its path, area, length
    // and blocks serve as the expected values here too.
    EXPECT_EQ(turned->m_pathArea, before.path);
    EXPECT_EQ(turned->m_dArea, before.area);
    EXPECT_EQ(turned->m_dLength, before.length);
    ExpectNear(Snapshot(*turned).blocks, before.blocks);
    EXPECT_TRUE(curve_test::At(turned->m_aMarks[1], 0, 5));

    auto radians = SquareWithBlocks();
    radians->RotateAboutOrigin(kPi / 2);
    ExpectNear(Vertices(*radians), Vertices(*turned));
}

TEST_F(CurveTest, MirrorReflectsEveryFormAndReversesTheChain) {
    auto curve = Polygon({{3, 4}, {10, 4}, {10, 10}});
    curve->m_vecBlocks.push_back(new PointSegment(CPoint3D(3, 4, 0), 1));
    // Mode 2 reflects through the point, so (x, y) becomes (-x, -y). The chain is then reversed,
    // which puts (-10, -10) second, where (-10, -4) would stand without the reversal.
    curve->MirrorAxis(0, 0, 2);
    ExpectNear(Vertices(*curve), {{-3, -4}, {-10, -10}, {-10, -4}, {-3, -4}});
    EXPECT_TRUE(curve->m_vecBlocks[0]->GetEndPoint()->m_dX == -3);
    // The path need not start at the first vertex: its front has x = -10 mm, that is -100000
    // units, while the chain starts at x = -3.
    EXPECT_EQ(curve->m_pathArea.front().X, -100000);
    EXPECT_EQ(curve->m_box.m_dMinX, -10);
    EXPECT_EQ(curve->m_box.m_dMaxY, -4);
    EXPECT_EQ(curve->m_iPathState, 0);
    // A half turn keeps the orientation; the reversal makes it clockwise.
    EXPECT_EQ(curve->m_bCCW, 0);
    // The marks follow the reversed chain: the first edge now runs from (-3, -4) to (-10, -10),
    // with its midpoint at (-6.5, -7).
    EXPECT_TRUE(curve_test::At(curve->m_aMarks[1], -6.5, -7));

    // A mirror in one axis turns the chain over, the reversal back: it stays counter-clockwise.
    auto square = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // Mode 0 reflects x about 20, so x becomes 40 - x and y is kept.
    square->MirrorAxis(20, 0, 0);
    ExpectNear(Vertices(*square), {{40, 0}, {40, 10}, {30, 10}, {30, 0}, {40, 0}});
    EXPECT_EQ(square->m_bCCW, 1);
    EXPECT_EQ(square->IsCounterClockwiseOrOpen(), true);
    EXPECT_EQ(DrawCoords(*square)[0], 40.0f);
}

TEST_F(CurveTest, RotatePathTurnsACopyOfTheOutlineAndShiftsIt) {
    auto curve = Polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    // A quarter turn maps (x, y) to (-y, x), and the result is then moved by 20000000 units, or
    // 2000 mm, in x. The tolerance of 1 is a single path unit, for rounding.
    curve->RotatePath(kPi / 2, 0, 0);
    ASSERT_EQ(curve->GetRotatedPath().size(), curve->m_pathArea.size());
    for (std::size_t i = 0; i < curve->m_pathArea.size(); ++i) {
        const ClipperLib::IntPoint& p = curve->m_pathArea[i];
        const ClipperLib::IntPoint& q = curve->GetRotatedPath()[i];
        EXPECT_NEAR(static_cast<double>(q.X), -static_cast<double>(p.Y) + 20000000, 1) << i;
        EXPECT_NEAR(static_cast<double>(q.Y), static_cast<double>(p.X), 1) << i;
    }
    // The second call starts again from m_pathArea: had it built on the previous result, the first
    // turn would still show and the shift would be added twice.
    curve->RotatePath(0, 5000, 5000);
    EXPECT_EQ(curve->GetRotatedPath()[0].X, curve->m_pathArea[0].X + 20000000);
}

TEST_F(CurveTest, OffsetClosedGrowsAClosedCurveAndLeavesAnOpenOne) {
    auto square = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    square->OffsetClosed(1);
    EXPECT_EQ(square->m_bClosed, 1);
    EXPECT_NEAR(square->m_box.m_dMinX, -1, 1e-6);
    EXPECT_NEAR(square->m_box.m_dMaxY, 11, 1e-6);
    // The corners stay sharp: four sides of 12 give 48, whereas rounded corners would give about
    // 46.28.
    EXPECT_NEAR(square->GetLength(), 48, 1e-5);
    EXPECT_TRUE(square->GetFirstDot()->IsEqual(square->GetLastDot()));
    EXPECT_EQ(square->m_aMarks.GetSize(), 4);

    auto open = Polygon({{0, 0}, {10, 0}, {10, 10}}, false);
    const Points before = Vertices(*open);
    open->OffsetClosed(1);
    EXPECT_EQ(Vertices(*open), before);
}

// The curve has no vertices, yet the point and hit queries answer 1 for a distant point, and
// Intersect answers 1 for a null entity. Callers that go through CEntity therefore learn nothing
// about the geometry from these results.
TEST_F(CurveTest, TheCurveAnswersTheEntityInterfaceWithConstants) {
    CCompoundCurve curve;
    CEntity& entity = curve;
    EXPECT_EQ(entity.IsPointOn(100, 100), 1);
    EXPECT_EQ(entity.HitTest(100, 100, 0), 1);
    double x = 0;
    double y = 0;
    EXPECT_EQ(entity.Intersect(nullptr, 0, &x, &y), 1);
    EXPECT_EQ(entity.IsPrimitiveCurve(0, 0, 0), 0);
}

}  // namespace

namespace {

// The orientation as the cleaned orientation path gives it, built in full.
bool CleanedPathOrientation(CCompoundCurve& curve) {
    ClipperLib::Path path;
    BuildOrientationPath(&curve, path);
    // An outline that is cleaned away leaves an empty path with area 0, and the >= turns that into
    // counter-clockwise. The raw-area reading has to make the same choice.
    return ClipperLib::Area(path) >= 0.0;
}

// A closed chain (first vertex repeated) of the points, set without clean-up.
void SetClosedChain(CCompoundCurve& curve, Points points) {
    points.push_back(points.front());
    DeleteDots(curve.m_aVertices);
    for (const auto& [x, y] : points) {
        curve.m_aVertices.Add(new CDot(x, y, 0));
    }
}

}  // namespace

// The orientation read from the raw area must be the cleaned path's on every outline: large ones,
// ones within the clean distance of flat (slivers, tiny circles, zig-zags along a line, a figure
// eight of equal halves) in both directions, and random outlines at every scale.
TEST(CurveOrientation, TheRawAreaGivesTheCleanedPathsOrientation) {
    auto circle = [](double cx, double cy, double r, int n, bool clockwise) {
        Points p;
        for (int i = 0; i < n; ++i) {
            const double t = 2.0 * kPi * i / n * (clockwise ? -1.0 : 1.0);
            p.emplace_back(cx + r * std::cos(t), cy + r * std::sin(t));
        }
        return p;
    };
    // The first figure eight has two lobes that cancel to an area of exactly 0; in the second,
    // 2.001 in place of 2 leaves just 0.001 square millimetres to decide the sign.
    std::vector<Points> outlines = {
        {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
        {{0, 0}, {0, 10}, {10, 10}, {10, 0}},
        {{0, 0}, {10, 0}, {5, 0.004}},
        {{0, 0}, {10, 0}, {5, -0.004}},
        {{0, 0}, {10, 0}, {5, 0.02}},
        {{0, 0}, {0.005, 0}, {0.005, 0.005}},
        {{0, 0}, {1, 1}, {1, 0}, {0, 1}},
        {{0, 0}, {2, 2}, {2, 0}, {0, 2.001}},
        {{5200, 5200}, {5200.01, 5200}, {5200.01, 5200.012}},
    };
    for (const double r : {0.001, 0.004, 0.02, 0.1, 0.6, 1.5, 4.0, 300.0}) {
        for (const bool clockwise : {false, true}) {
            outlines.push_back(circle(1000.0, -20.0, r, 240, clockwise));
            outlines.push_back(circle(0.0, 0.0, r, 7, clockwise));
        }
    }
    // The points alternate between y = 0 and y = 0.003, and the chain closes back along almost the
    // same line, so the enclosed area is tiny for its 10 mm length.
    Points zigzag;
    for (int i = 0; i < 200; ++i) {
        zigzag.emplace_back(i * 0.05, (i % 2) * 0.003);
    }
    zigzag.emplace_back(10, -0.001);
    outlines.push_back(zigzag);
    // Random outlines of 3 to 60 points, from a few micrometres to metres across, some squeezed
    // flat in y.
    std::uint64_t seed = 12345;
    // A linear congruential generator that relies on unsigned wrap-around. Dropping 11 bits leaves
    // 53, and dividing by 2^53 gives a value from 0 up to but not including 1. The fixed seed
    // repeats the same sequence of numbers on each run.
    auto next = [&seed] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(seed >> 11) / 9007199254740992.0;
    };
    for (int k = 0; k < 3000; ++k) {
        // The exponent runs from -2.5 to 3.5, so sizes range from about 0.003 to about 3162 mm.
        // Every third outline is also squeezed in y by a factor between 1 and one millionth.
        const double size = std::pow(10.0, -2.5 + 6.0 * next());
        const double flat = k % 3 == 0 ? std::pow(10.0, -6.0 * next()) : 1.0;
        const int n = 3 + static_cast<int>(next() * 58);
        Points p;
        for (int i = 0; i < n; ++i) {
            p.emplace_back(100.0 + size * next(), -50.0 + size * flat * next());
        }
        outlines.push_back(p);
    }
    int flatOnes = 0;
    for (std::size_t k = 0; k < outlines.size(); ++k) {
        SCOPED_TRACE(k);
        // A fresh curve for each outline keeps anything cached for one chain from answering for
        // the next.
        CCompoundCurve curve;
        SetClosedChain(curve, outlines[k]);
        const bool expected = CleanedPathOrientation(curve);
        ClipperLib::Path cleaned;
        // The path is built a second time because the helper returns only the sign, and the count
        // needs to know whether nothing was left of the path.
        BuildOrientationPath(&curve, cleaned);
        flatOnes += cleaned.empty() ? 1 : 0;
        EXPECT_EQ(OrientationPathIsCounterClockwise(&curve), expected);
        EXPECT_EQ(curve.IsCounterClockwiseOrOpen(), expected);
    }
    // Some outlines are cleaned away entirely and read as counter-clockwise.
    EXPECT_GT(flatOnes, 0);

    // An open curve and one of two points count as counter-clockwise.
    CCompoundCurve open;
    // The last point differs from the first, which makes the chain open.
    for (const auto& [x, y] : Points{{0, 0}, {10, 0}, {10, 10}}) {
        open.m_aVertices.Add(new CDot(x, y, 0));
    }
    EXPECT_TRUE(OrientationPathIsCounterClockwise(&open));
    // A null curve is accepted and gets the same answer as an open one.
    EXPECT_TRUE(OrientationPathIsCounterClockwise(nullptr));
}
