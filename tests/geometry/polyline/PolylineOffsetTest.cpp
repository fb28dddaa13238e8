// The polyline offset: raw contour, loop extraction and the whole offset, checked against
// Clipper's miter offset of the same outline.
#include <gtest/gtest.h>

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <random>
#include <string>

#include "geometry/polyline/PolylineOffsetReference.h"
#include "geometry/polyline/PolylineRecords.h"
#include "tests/geometry/PolylineTestHelpers.h"

using polyline_test::Make;
using polyline_test::Points;
using polyline_test::SignedArea;
using polyline_test::XY;

namespace {

const std::vector<XY> kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

// The smallest interior angle of a closed outline's corners (radians).
double SharpestCorner(const std::vector<XY>& pts) {
    double sharpest = std::numbers::pi;
    const std::size_t n = pts.size();
    for (std::size_t i = 0; i < n; ++i) {
        const XY& a = pts[(i + n - 1) % n];
        const XY& b = pts[i];
        const XY& c = pts[(i + 1) % n];
        const double ux = a.first - b.first, uy = a.second - b.second;
        const double vx = c.first - b.first, vy = c.second - b.second;
        const double cosine = (ux * vx + uy * vy) / (std::hypot(ux, uy) * std::hypot(vx, vy));
        sharpest = std::min(sharpest, std::acos(std::clamp(cosine, -1.0, 1.0)));
    }
    return sharpest;
}

struct Loop {
    double area;  // signed, counter-clockwise positive
};

// Clipper's offset with sharp (miter) corners at the same scale; outer loops only.
std::vector<Loop> ClipperOffsetLoops(const std::vector<XY>& outline, double distance) {
    ClipperLib::Path path;
    for (const auto& [x, y] : outline) {
        path.emplace_back(static_cast<ClipperLib::cInt>(std::llround(x * kPolylineClipperScale)),
                          static_cast<ClipperLib::cInt>(std::llround(y * kPolylineClipperScale)));
    }
    const double miterLimit = 1.0 / std::sin(SharpestCorner(outline) / 2.0) + 1.0;
    ClipperLib::ClipperOffset offset(miterLimit);
    offset.AddPath(path, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    ClipperLib::Paths solution;
    offset.Execute(solution, distance * kPolylineClipperScale);
    std::vector<Loop> loops;
    const double scale2 = kPolylineClipperScale * kPolylineClipperScale;
    for (const ClipperLib::Path& p : solution) {
        const double area = ClipperLib::Area(p) / scale2;
        if (area > 0) {
            loops.push_back({area});
        }
    }
    std::sort(loops.begin(), loops.end(), [](const Loop& a, const Loop& b) { return a.area < b.area; });
    return loops;
}

std::vector<Loop> OwnOffsetLoops(const std::vector<XY>& outline, double distance, CPolyline& polyline) {
    polyline.Offset(distance, 0);
    std::vector<Loop> loops;
    for (INT_PTR i = 0; i < polyline.m_children.GetSize(); ++i) {
        const CPolyline& child = *polyline.m_children[i];
        EXPECT_TRUE(Points(child).front() == Points(child).back()) << "result loop not closed";
        loops.push_back({SignedArea(child)});
    }
    std::sort(loops.begin(), loops.end(), [](const Loop& a, const Loop& b) { return a.area < b.area; });
    (void)outline;
    return loops;
}

// A dumbbell: two 20 x 20 squares joined by a neck of the given width and length 10.
std::vector<XY> Dumbbell(double neck) {
    const double low = 10 - neck / 2, high = 10 + neck / 2;
    return {{0, 0},   {20, 0},  {20, low},  {30, low},  {30, 0},  {50, 0},
            {50, 20}, {30, 20}, {30, high}, {20, high}, {20, 20}, {0, 20}};
}

// A polygon approximating a circle.
std::vector<XY> Circle(int n, double r) {
    return polyline_test::RegularPolygon(n, r);
}

// A 60 x 30 rectangle with corners rounded to radius 8 in the given number of segments each.
std::vector<XY> RoundedRectangle(int segments) {
    const double w = 60, h = 30, r = 8;
    const double cx[] = {w - r, w - r, r, r};
    const double cy[] = {r, h - r, h - r, r};
    std::vector<XY> pts;
    for (int c = 0; c < 4; ++c) {
        const double start = -std::numbers::pi / 2 + c * std::numbers::pi / 2;
        for (int i = 0; i <= segments; ++i) {
            const double a = start + std::numbers::pi / 2 * i / segments;
            pts.emplace_back(cx[c] + r * std::cos(a), cy[c] + r * std::sin(a));
        }
    }
    return pts;
}

// A neck that is not axis-aligned, 3.9 to 4.3 wide.
const std::vector<XY> kSkewNeck = {{0, 0},   {20, 0},    {21, 7.9},    {30, 8.3},    {31, 0},    {50, 0},
                                   {50, 20}, {30.5, 20}, {29.5, 12.1}, {20.5, 11.8}, {19.5, 20}, {0, 20}};

// A comb whose two right teeth are 6 wide.
const std::vector<XY> kComb = {{0, 0},   {40, 0},  {40, 20}, {34, 20}, {34, 6},  {28, 6},
                               {28, 20}, {22, 20}, {22, 6},  {16, 6},  {16, 20}, {0, 20}};

// A U shape: two arms 8 wide and 30 tall on a base 8 high, a slot of 6 between.
const std::vector<XY> kUShape = {{0, 0}, {22, 0}, {22, 30}, {14, 30}, {14, 8}, {8, 8}, {8, 30}, {0, 30}};

struct OffsetCase {
    const char* name;
    std::vector<XY> outline;  // counter-clockwise
    double distance;
};

class OffsetAgainstClipper : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(OffsetAgainstClipper, LoopCountOrientationAndAreaAgree) {
    const OffsetCase& c = GetParam();
    auto polyline = Make(c.outline, true);
    const CRect3D box = polyline->ComputeBoundingRect();
    ASSERT_LT(2 * std::fabs(c.distance), box.GetMinSide());
    const std::vector<Loop> expected = ClipperOffsetLoops(c.outline, c.distance);
    const std::vector<Loop> actual = OwnOffsetLoops(c.outline, c.distance, *polyline);
    bool same = expected.size() == actual.size();
    for (std::size_t i = 0; same && i < expected.size(); ++i) {
        EXPECT_GT(actual[i].area, 0.0) << "loop " << i << " is not counter-clockwise";
        const double tolerance = 1e-3 * std::max(1.0, expected[i].area);
        same = std::fabs(actual[i].area - expected[i].area) < tolerance;
        EXPECT_NEAR(actual[i].area, expected[i].area, tolerance) << "loop " << i;
    }
    EXPECT_EQ(actual.size(), expected.size());
    if (!same && std::getenv("RUVIRI_TEST_SVG") != nullptr) {
        std::vector<std::vector<XY>> outlines{Points(*polyline)};
        for (INT_PTR i = 0; i < polyline->m_children.GetSize(); ++i) {
            outlines.push_back(Points(*polyline->m_children[i]));
        }
        polyline_test::WriteSvg(std::string(c.name) + ".svg", outlines);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Outlines, OffsetAgainstClipper,
    ::testing::Values(
        OffsetCase{"square_out", kSquare, 1.0}, OffsetCase{"square_in", kSquare, -1.0},
        OffsetCase{"square_in_deep", kSquare, -4.5},
        OffsetCase{"hexagon_out", polyline_test::RegularPolygon(6, 10), 2.0},
        OffsetCase{"hexagon_in", polyline_test::RegularPolygon(6, 10), -3.0},
        OffsetCase{"neck_in_one_loop", Dumbbell(4), -1.0}, OffsetCase{"neck_in_two_loops", Dumbbell(4), -2.5},
        OffsetCase{"neck_out", Dumbbell(4), 1.5}, OffsetCase{"u_in", kUShape, -1.0},
        OffsetCase{"u_out_closes_slot", kUShape, 2.0},
        OffsetCase{"star_in", polyline_test::Star(5, 20, 8), -1.0},
        OffsetCase{"star_out", polyline_test::Star(5, 20, 8), 1.0},
        OffsetCase{"star_in_deep", polyline_test::Star(5, 20, 8), -3.0},
        OffsetCase{"skew_neck_in_two_loops", kSkewNeck, -2.0},
        OffsetCase{"skew_neck_in_deep", kSkewNeck, -3.0},
        OffsetCase{"hourglass_in_two_loops", {{0, 0}, {10, 4}, {20, 0}, {20, 20}, {10, 16}, {0, 20}}, -6.5},
        OffsetCase{"comb_teeth_vanish", kComb, -3.0}, OffsetCase{"comb_out", kComb, 2.0},
        OffsetCase{"circle_in", Circle(200, 30), -25.0}, OffsetCase{"circle_out", Circle(200, 30), 5.0},
        OffsetCase{"rounded_rectangle_in", RoundedRectangle(8), -9.0},
        OffsetCase{"rounded_rectangle_out", RoundedRectangle(8), 8.0}),
    [](const ::testing::TestParamInfo<OffsetCase>& info) { return std::string(info.param.name); });

// A star-shaped outline: n vertices, vertex i at a random angle within the i-th of n equal
// sectors (so no two neighbours are half a turn apart and the outline is simple) and at a random
// radius in [10, 30], counter-clockwise. Uniform numbers come straight from the generator, so
// the sequence is the same with every standard library.
std::vector<XY> RandomStar(std::mt19937& random) {
    auto uniform = [&random](double low, double high) {
        return low + (high - low) * (static_cast<double>(random()) / 4294967296.0);
    };
    const int n = 5 + static_cast<int>(random() % 20);
    std::vector<XY> pts;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * std::numbers::pi * (i + uniform(0.0, 0.9)) / n;
        const double r = uniform(10.0, 30.0);
        pts.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    return pts;
}

// Deep insets of jagged outlines make short edges vanish one after another; whatever the raw
// contour does there, the loops must be those of the true offset.
TEST(PolylineOffsetTest, RandomStarsAgreeWithClipper) {
    std::mt19937 random(20240611);
    int checked = 0;
    int failures = 0;
    for (int round = 0; round < 3000; ++round) {
        const std::vector<XY> outline = RandomStar(random);
        const double distance = -8.0 + 16.0 * (static_cast<double>(random()) / 4294967296.0);
        auto polyline = Make(outline, true);
        if (std::fabs(distance) < 1e-3 || SignedArea(*polyline) <= 0.0 ||
            2 * std::fabs(distance) >= polyline->ComputeBoundingRect().GetMinSide()) {
            continue;
        }
        ++checked;
        const std::vector<Loop> expected = ClipperOffsetLoops(outline, distance);
        const std::vector<Loop> actual = OwnOffsetLoops(outline, distance, *polyline);
        bool same = expected.size() == actual.size();
        for (std::size_t i = 0; same && i < expected.size(); ++i) {
            same = actual[i].area > 0.0 &&
                   std::fabs(actual[i].area - expected[i].area) < 1e-3 * std::max(1.0, expected[i].area);
        }
        if (!same && ++failures <= 5) {
            ADD_FAILURE() << "round " << round << ", distance " << distance << ": " << actual.size()
                          << " loops, Clipper " << expected.size() << "; areas "
                          << (actual.empty() ? 0.0 : actual.back().area) << " and "
                          << (expected.empty() ? 0.0 : expected.back().area);
        }
    }
    EXPECT_EQ(failures, 0) << "of " << checked << " offsets";
    EXPECT_GT(checked, 2000);
}

// Clipper's offset of the outline with the given join: its outer loops' total area and count.
std::pair<double, std::size_t> ClipperOffsetArea(const std::vector<XY>& outline, double distance,
                                                 ClipperLib::JoinType join) {
    ClipperLib::Path path;
    for (const auto& [x, y] : outline) {
        path.emplace_back(static_cast<ClipperLib::cInt>(std::llround(x * kPolylineClipperScale)),
                          static_cast<ClipperLib::cInt>(std::llround(y * kPolylineClipperScale)));
    }
    // Round joins within 1 micrometre of the arc.
    ClipperLib::ClipperOffset offset(1.0 / std::sin(SharpestCorner(outline) / 2.0) + 1.0,
                                     1e-3 * kPolylineClipperScale);
    offset.AddPath(path, join, ClipperLib::etClosedPolygon);
    ClipperLib::Paths solution;
    offset.Execute(solution, distance * kPolylineClipperScale);
    double total = 0.0;
    std::size_t count = 0;
    for (const ClipperLib::Path& p : solution) {
        const double area = ClipperLib::Area(p) / (kPolylineClipperScale * kPolylineClipperScale);
        if (area > 0.0) {
            total += area;
            ++count;
        }
    }
    return {total, count};
}

// The cut corners lie between the miter tip and the circle of radius d around the source
// vertex, so a chamfered offset has the miter offset's loops, with an area between those of
// the round and the miter offsets.
TEST(PolylineOffsetTest, RandomStarsChamferedLieBetweenRoundAndMiter) {
    std::mt19937 random(77);
    int failures = 0;
    for (int round = 0; round < 500; ++round) {
        const std::vector<XY> outline = RandomStar(random);
        const double distance = -8.0 + 16.0 * (static_cast<double>(random()) / 4294967296.0);
        auto polyline = Make(outline, true);
        if (std::fabs(distance) < 1e-3 ||
            2 * std::fabs(distance) >= polyline->ComputeBoundingRect().GetMinSide()) {
            continue;
        }
        polyline->Offset(distance, 1);
        double total = 0.0;
        bool positive = true;
        for (INT_PTR i = 0; i < polyline->m_children.GetSize(); ++i) {
            const double area = SignedArea(*polyline->m_children[i]);
            positive = positive && area > 0.0;
            total += area;
        }
        const auto [miter, loops] = ClipperOffsetArea(outline, distance, ClipperLib::jtMiter);
        const double rounded = ClipperOffsetArea(outline, distance, ClipperLib::jtRound).first;
        const double tolerance = 1e-3 * std::max(1.0, miter);
        const bool inside =
            total <= std::max(miter, rounded) + tolerance && total >= std::min(miter, rounded) - tolerance;
        const auto count = static_cast<std::size_t>(polyline->m_children.GetSize());
        if ((!positive || !inside || count != loops) && ++failures <= 5) {
            ADD_FAILURE() << "round " << round << ", distance " << distance << ": " << count
                          << " loops, area " << total << "; miter " << loops << " loops, area " << miter
                          << ", round " << rounded;
        }
    }
    EXPECT_EQ(failures, 0);
}

// A ring of the given radius with 40 waves of amplitude 5, counter-clockwise: where the waves bend
// tighter than the offset distance, runs of short edges vanish.
std::vector<XY> WavyRing(int n, double radius) {
    std::vector<XY> pts;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n;
        const double r = radius + 5 * std::sin(40 * a);
        pts.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    return pts;
}

// A peanut of 2000 vertices, counter-clockwise: r = 30 + 12 cos 2a, whose waist pinches an inset
// deeper than 18 into two loops of equal area.
std::vector<XY> Peanut() {
    std::vector<XY> pts;
    for (int i = 0; i < 2000; ++i) {
        const double a = 2 * std::numbers::pi * i / 2000;
        const double r = 30 + 12 * std::cos(2 * a);
        pts.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    return pts;
}

// A digest of every result loop's vertices (to 1e-7 mm) in order, with the loop count.
std::uint64_t OffsetDigest(const std::vector<XY>& outline, bool counterClockwise, double distance,
                           int chamfer, std::uint64_t hash) {
    std::vector<XY> pts = outline;
    if (!counterClockwise) {
        std::reverse(pts.begin(), pts.end());
    }
    auto polyline = Make(pts, true);
    polyline->Offset(distance, chamfer);
    auto mix = [&hash](long long value) {
        for (int b = 0; b < 8; ++b) {
            hash = (hash ^ static_cast<std::uint64_t>((value >> (8 * b)) & 0xff)) * 1099511628211ull;
        }
    };
    mix(polyline->m_children.GetSize());
    for (INT_PTR i = 0; i < polyline->m_children.GetSize(); ++i) {
        for (const auto& [x, y] : Points(*polyline->m_children[i])) {
            mix(std::llround(x * 1e7));
            mix(std::llround(y * 1e7));
        }
    }
    return hash;
}

// The offset's results, vertex for vertex, as the full check against Clipper after every offset
// gave them: outlines with and without vanishing edges and crossings, both orientations, with and
// without chamfer, small and large (the large ones take the other paths of the check).
TEST(PolylineOffsetTest, ResultsStayAsTheFullCheckGaveThem) {
    struct Group {
        const char* name;
        std::vector<std::vector<XY>> outlines;
        std::vector<double> distances;
        std::uint64_t digest;
    };
    const std::vector<Group> groups = {
        {"named outlines",
         {kSquare, Dumbbell(4), kUShape, polyline_test::Star(5, 20, 8), kSkewNeck, kComb, Circle(200, 30),
          RoundedRectangle(8), polyline_test::RegularPolygon(6, 10)},
         {-4.5, -3.0, -2.5, -1.0, 1.0, 2.0, 5.0},
         12574372582322717446ull},
        {"large outlines",
         {WavyRing(4000, 100), WavyRing(2500, 60), Circle(3000, 50)},
         {-2.0, -0.5, 0.5, 2.0},
         6143970367069833959ull},
        // Bends tighter than the offset on long runs of short edges: the loops are confirmed by the
        // trimmed reference instead of the whole offset, which must not change them.
        {"tight bends",
         {WavyRing(10000, 100), WavyRing(5000, 70)},
         {-3.0, -1.5, 1.5, 3.0},
         11849762221051463995ull},
        // Two loops of the same area, which the trimmed reference cannot tell apart for sure: the
        // whole offset decides.
        {"equal lobes", {Peanut()}, {-19.0, -10.0, 5.0}, 13586925014620399299ull},
    };
    for (const Group& group : groups) {
        std::uint64_t hash = 1469598103934665603ull;
        for (const std::vector<XY>& outline : group.outlines) {
            for (double distance : group.distances) {
                for (bool counterClockwise : {true, false}) {
                    for (int chamfer : {0, 1}) {
                        hash = OffsetDigest(outline, counterClockwise, distance, chamfer, hash);
                    }
                }
            }
        }
        EXPECT_EQ(hash, group.digest) << group.name;
    }
    std::mt19937 random(4242);
    std::uint64_t stars = 1469598103934665603ull;
    for (int round = 0; round < 400; ++round) {
        const std::vector<XY> outline = RandomStar(random);
        const double distance = -8.0 + 16.0 * (static_cast<double>(random()) / 4294967296.0);
        stars = OffsetDigest(outline, round % 2 == 0, distance, round % 3 == 0 ? 1 : 0, stars);
    }
    EXPECT_EQ(stars, 17781882417584036400ull) << "random stars";
}

// Clipper's offset loops (outer ones: positive area, mm2) of the outline, sorted, whole and from the
// trimmed raw contour; false when the trimmed form gives nothing.
struct ReferencePair {
    std::vector<double> full;
    std::vector<double> trimmed;
    double margin = 0.0;
};

std::vector<double> OuterAreas(const PolylineClipperPaths& paths) {
    std::vector<double> areas;
    for (const ClipperLib::Path& path : paths) {
        const double area = ClipperLib::Area(path) / (kPolylineClipperScale * kPolylineClipperScale);
        if (area > 0.0) {
            areas.push_back(area);
        }
    }
    std::sort(areas.begin(), areas.end());
    return areas;
}

bool References(const std::vector<XY>& outline, double signedOffset, ReferencePair& out) {
    auto polyline = Make(outline, true);
    const std::optional<PolylineClipperPaths> full = ReferenceMiterOffset(polyline->m_pts, signedOffset);
    const std::optional<TrimmedMiterOffset> trimmed =
        TrimmedReferenceMiterOffset(polyline->m_pts, signedOffset);
    if (!full || !trimmed) {
        return false;
    }
    out = {OuterAreas(*full), OuterAreas(trimmed->loops), trimmed->areaMargin};
    return true;
}

// The trimmed raw contour's union has the loops of Clipper's whole offset, each within the margin in
// area: on outlines whose bends are tighter than the offset (runs of detours that must stay), on
// smooth ones (where nearly every detour is cut), on jagged random stars, both ways round.
TEST(PolylineOffsetTest, TrimmedReferenceHasTheWholeOffsetsLoops) {
    std::vector<std::pair<std::vector<XY>, double>> cases;
    for (const std::vector<XY>& outline :
         {kSquare, Dumbbell(4), kUShape, polyline_test::Star(5, 20, 8), kSkewNeck, kComb, Circle(200, 30),
          RoundedRectangle(8), WavyRing(10000, 100), WavyRing(2500, 60), Circle(3000, 50)}) {
        for (double distance : {-4.5, -3.0, -2.0, -1.0, -0.5, 0.5, 1.0, 2.0, 5.0}) {
            cases.emplace_back(outline, distance);
        }
    }
    std::mt19937 random(515);
    for (int round = 0; round < 1500; ++round) {
        const std::vector<XY> outline = RandomStar(random);
        cases.emplace_back(outline, -8.0 + 16.0 * (static_cast<double>(random()) / 4294967296.0));
    }
    int compared = 0;
    int failures = 0;
    for (const auto& [outline, distance] : cases) {
        for (bool counterClockwise : {true, false}) {
            std::vector<XY> pts = outline;
            if (!counterClockwise) {
                std::reverse(pts.begin(), pts.end());
            }
            ReferencePair r;
            if (!References(pts, distance, r)) {
                continue;
            }
            ++compared;
            bool same = r.full.size() == r.trimmed.size();
            for (std::size_t i = 0; same && i < r.full.size(); ++i) {
                same = std::fabs(r.full[i] - r.trimmed[i]) <= r.margin;
            }
            if (!same && ++failures <= 5) {
                ADD_FAILURE() << outline.size() << " vertices, distance " << distance << ", "
                              << (counterClockwise ? "counter-clockwise" : "clockwise") << ": "
                              << r.trimmed.size() << " loops, whole offset " << r.full.size()
                              << "; largest areas " << (r.trimmed.empty() ? 0.0 : r.trimmed.back()) << " and "
                              << (r.full.empty() ? 0.0 : r.full.back()) << ", margin " << r.margin;
            }
        }
    }
    EXPECT_EQ(failures, 0) << "of " << compared;
    EXPECT_GT(compared, 3000);
}

TEST(PolylineOffsetTest, TrimmedReferenceRefusesAnOutlineThatCrossesItself) {
    auto bowTie = Make({{0, 0}, {10, 10}, {10, 0}, {0, 10}}, true);
    EXPECT_FALSE(TrimmedReferenceMiterOffset(bowTie->m_pts, -1.0).has_value());
    EXPECT_TRUE(ReferenceMiterOffset(bowTie->m_pts, -1.0).has_value());
    auto square = Make(kSquare, true);
    EXPECT_TRUE(TrimmedReferenceMiterOffset(square->m_pts, -1.0).has_value());
}

TEST(PolylineOffsetTest, OffsetPastHalfTheSmallerSideGivesNothing) {
    for (double distance : {-6.0, 6.0}) {
        auto p = Make(kSquare, true);
        p->Offset(distance, 0);
        EXPECT_EQ(p->m_children.GetSize(), 0) << distance;
        EXPECT_DOUBLE_EQ(p->m_dOffset, 6.0);
    }
    auto p = Make(kSquare, true);
    p->Offset(0.0, 0);
    EXPECT_EQ(p->m_children.GetSize(), 0);
    EXPECT_DOUBLE_EQ(p->m_dOffset, 10.0);  // untouched
}

TEST(PolylineOffsetTest, SquareGrowsAndShrinksWithSharpCorners) {
    auto grow = Make(kSquare, true);
    grow->Offset(1.0, 0);
    ASSERT_EQ(grow->m_children.GetSize(), 1);
    const CPolyline& outer = *grow->m_children[0];
    EXPECT_TRUE(const_cast<CPolyline&>(outer).IsCounterClockwise());
    EXPECT_EQ(outer.GetCount(), 5);
    const CRect3D r = outer.ComputeBoundingRect();
    EXPECT_NEAR(r.m_dMinX, -1, 1e-9);
    EXPECT_NEAR(r.m_dMaxX, 11, 1e-9);
    EXPECT_NEAR(SignedArea(outer), 144, 1e-9);
    EXPECT_FALSE(grow->IsCounterClockwise());  // the source is left clockwise

    auto shrink = Make(kSquare, true);
    shrink->Offset(-1.0, 0);
    ASSERT_EQ(shrink->m_children.GetSize(), 1);
    EXPECT_NEAR(SignedArea(*shrink->m_children[0]), 64, 1e-9);

    // A clockwise square offset to the left of its direction grows.
    auto clockwise = Make({{0, 0}, {0, 10}, {10, 10}, {10, 0}}, true);
    clockwise->Offset(-1.0, 0);
    ASSERT_EQ(clockwise->m_children.GetSize(), 1);
    EXPECT_NEAR(std::fabs(SignedArea(*clockwise->m_children[0])), 144, 1e-9);

    // Results accumulate over calls.
    shrink->Offset(-2.0, 0);
    EXPECT_EQ(shrink->m_children.GetSize(), 2);
}

TEST(PolylineOffsetTest, ChamferCutsEveryCornerOfAGrownSquare) {
    auto p = Make(kSquare, true);
    p->Offset(1.0, 1);
    ASSERT_EQ(p->m_children.GetSize(), 1);
    const CPolyline& outer = *p->m_children[0];
    EXPECT_EQ(outer.GetCount(), 9);
    const double c = (1 - std::sin(std::numbers::pi / 4)) /
                     (std::sin(std::numbers::pi / 4) * std::cos(std::numbers::pi / 4));
    EXPECT_NEAR(c, 0.586, 5e-4);
    // Four corner triangles of legs c are cut from the 12 x 12 square.
    EXPECT_NEAR(SignedArea(outer), 144 - 4 * c * c / 2, 1e-9);
    for (const auto& [x, y] : Points(outer)) {
        // Every cut touches the circle of radius 1 around its source corner, so no point lies
        // beyond that circle's tangent: |x - cx| + |y - cy| <= 2 - c for the corner (cx, cy).
        const double cx = x < 5 ? 0 : 10, cy = y < 5 ? 0 : 10;
        EXPECT_LE(std::fabs(x - cx) + std::fabs(y - cy), 2 - c + 1e-9);
    }
}

TEST(PolylineOffsetTest, RawOffsetOfAClockwiseSquareMovesTheCornersOut) {
    auto p = Make({{0, 0}, {0, 10}, {10, 10}, {10, 0}}, true);
    p->m_dOffset = 1.0;
    CPolyline::CPointArray pts;
    ASSERT_TRUE(p->BuildRawOffset(pts));
    ASSERT_EQ(pts.GetSize(), 5);
    const std::vector<XY> expected = {{-1, -1}, {-1, 11}, {11, 11}, {11, -1}, {-1, -1}};
    for (INT_PTR i = 0; i < pts.GetSize(); ++i) {
        EXPECT_NEAR(pts[i]->m_dX, expected[static_cast<std::size_t>(i)].first, 1e-12);
        EXPECT_NEAR(pts[i]->m_dY, expected[static_cast<std::size_t>(i)].second, 1e-12);
        delete pts[i];
    }
    // Three vertices and the closing repeat are processed; two and the repeat are too few.
    CPolyline::CPointArray tri;
    auto t = Make({{0, 0}, {10, 0}, {5, 8}}, true);
    t->m_dOffset = 0.5;
    EXPECT_TRUE(t->BuildRawOffset(tri));
    EXPECT_EQ(tri.GetSize(), 4);
    for (INT_PTR i = 0; i < tri.GetSize(); ++i) {
        delete tri[i];
    }
    CPolyline::CPointArray none;
    EXPECT_FALSE(Make({{0, 0}, {10, 0}}, true)->BuildRawOffset(none));
    EXPECT_EQ(none.GetSize(), 0);
}

TEST(PolylineOffsetTest, ShortEdgeVanishesInTheRawOffset) {
    // A counter-clockwise outline with a 0.5 long edge between two sharp corners; an inset of 2
    // makes that edge vanish, and its two offset points become one.
    auto p = Make({{0, 0}, {40, 0}, {40, 20}, {20.25, 30}, {19.75, 30}, {0, 20}}, true);
    p->m_dOffset = 2.0;
    CPolyline::CPointArray pts;
    ASSERT_TRUE(p->BuildRawOffset(pts));
    EXPECT_EQ(pts.GetSize(), 6);
    for (INT_PTR i = 0; i < pts.GetSize(); ++i) {
        delete pts[i];
    }
}

// A raw contour (closed point array) for the loop extraction tests; the caller deletes it.
struct RawContour {
    CPolyline::CPointArray pts;
    explicit RawContour(const std::vector<XY>& points) {
        for (const auto& [x, y] : points) {
            pts.Add(new CPoint3D(x, y, 0));
        }
        pts.Add(new CPoint3D(*pts[0]));
    }
    ~RawContour() {
        for (INT_PTR i = 0; i < pts.GetSize(); ++i) {
            delete pts[i];
        }
    }
};

TEST(LoopExtractionTest, ContourWithoutCrossingsIsTheOneResultFromItsTopVertex) {
    auto source = Make(kSquare, true);
    source->m_dOffset = 1;
    RawContour raw({{9, 1}, {9, 9}, {1, 9}, {1, 1}});
    source->ExtractOffsetLoops(raw.pts);
    ASSERT_EQ(source->m_children.GetSize(), 1);
    EXPECT_EQ(Points(*source->m_children[0]), (std::vector<XY>{{1, 9}, {1, 1}, {9, 1}, {9, 9}, {1, 9}}));
}

TEST(LoopExtractionTest, InvertedLoopNearTheSourceIsCutOff) {
    // The piece (1, 2) -> (3, 0.4) -> (2, 1) crosses the bottom edge at (2.25, 1) and closes a
    // small loop within the offset distance of the source's bottom edge.
    auto source = Make(kSquare, true);
    source->m_dOffset = 1;
    RawContour raw({{2, 1}, {9, 1}, {9, 9}, {1, 9}, {1, 2}, {3, 0.4}});
    source->ExtractOffsetLoops(raw.pts);
    ASSERT_EQ(source->m_children.GetSize(), 1);
    const std::vector<XY> loop = Points(*source->m_children[0]);
    EXPECT_EQ(loop.front(), loop.back());
    EXPECT_EQ(std::count(loop.begin(), loop.end() - 1, XY(2.25, 1)), 1);
    EXPECT_EQ(std::count(loop.begin(), loop.end(), XY(3, 0.4)), 0);
    EXPECT_NEAR(SignedArea(loop),
                SignedArea(std::vector<XY>{{2.25, 1}, {9, 1}, {9, 9}, {1, 9}, {1, 2}, {2.25, 1}}), 1e-12);
}

TEST(LoopExtractionTest, CrossingsWithEveryVertexTooCloseGiveNoResult) {
    auto source = Make(kSquare, true);
    source->m_dOffset = 2;
    RawContour raw({{1, 0.5}, {3, 1.5}, {3, 0.5}, {1, 1.5}});
    source->ExtractOffsetLoops(raw.pts);
    EXPECT_EQ(source->m_children.GetSize(), 0);
    EXPECT_EQ(source->m_pEdgeRects, nullptr);
}

TEST(LoopExtractionTest, IslandInsideADiscardedLoopIsKept) {
    // The inset of the skewed neck splits: the second square lies inside the inverted neck loop.
    auto source = Make(kSkewNeck, true);
    source->m_dOffset = 3;
    CPolyline::CPointArray pts;
    ASSERT_TRUE(source->BuildRawOffset(pts));
    source->ExtractOffsetLoops(pts);
    for (INT_PTR i = 0; i < pts.GetSize(); ++i) {
        delete pts[i];
    }
    ASSERT_EQ(source->m_children.GetSize(), 2);
    for (INT_PTR i = 0; i < 2; ++i) {
        EXPECT_GT(SignedArea(*source->m_children[i]), 150);
    }
}

std::vector<std::pair<double, double>> Intervals(const CPolyline::CIstPtArray& list) {
    std::vector<std::pair<double, double>> out;
    for (INT_PTR i = 0; i < list.GetSize(); ++i) {
        out.emplace_back(list[i]->m_dFirst, list[i]->m_dSecond);
    }
    return out;
}

struct RecordList {
    CPolyline::CIstPtArray list;
    explicit RecordList(const std::vector<std::pair<double, double>>& intervals) {
        double x = 0;
        for (const auto& [first, second] : intervals) {
            list.Add(new CPolyline::CIstPt(CPoint3D(x++, 0, 0), first, second));
        }
    }
    ~RecordList() {
        for (INT_PTR i = 0; i < list.GetSize(); ++i) {
            delete list[i];
        }
    }
};

TEST(LoopExtractionTest, SortingOrdersByFirstPosition) {
    RecordList r({{5, 6}, {1, 9}, {3, 4}, {2, 8}});
    CPolyline::SortIstPts(r.list, 0, 3);
    EXPECT_EQ(Intervals(r.list), (std::vector<std::pair<double, double>>{{1, 9}, {2, 8}, {3, 4}, {5, 6}}));
    RecordList b({{5, 6}, {1, 9}, {3, 4}});
    CPolyline::BubbleSortIstPts(b.list);
    EXPECT_EQ(Intervals(b.list), (std::vector<std::pair<double, double>>{{1, 9}, {3, 4}, {5, 6}}));
}

TEST(LoopExtractionTest, InterleavingRecordsAreRemovedWithANeighbour) {
    using Intervals_t = std::vector<std::pair<double, double>>;
    struct Case {
        Intervals_t in;
        Intervals_t out;
    } cases[] = {
        // All three interleave with each other: all go.
        {{{1, 5}, {3, 7}, {4, 9}}, {}},
        // The third interleaves only with the first: the second and the third go.
        {{{1, 5}, {3, 7}, {0.5, 2}}, {{1, 5}}},
        // A pair without a third interleaving record stays.
        {{{1, 5}, {3, 7}, {4.5, 4.8}}, {{1, 5}, {3, 7}, {4.5, 4.8}}},
    };
    for (const Case& c : cases) {
        RecordList r(c.in);
        CPolyline::RemoveCrossingIstPts(r.list);
        EXPECT_EQ(Intervals(r.list), c.out);
    }
}

TEST(LoopExtractionTest, TreeNestsTheRecordsByInterval) {
    RecordList r({{1, 10}, {2, 4}, {5, 8}, {6, 7}, {12, 15}});
    auto* root = new CPolyline::CIstPt(CPoint3D(-1, 0, 0), 0, 20);
    CPolyline::BuildIstPtTree(r.list, root);
    EXPECT_EQ(r.list.GetSize(), 0);
    ASSERT_EQ(root->m_children.GetSize(), 2);
    const CPolyline::CIstPt& a = *root->m_children[0];
    EXPECT_DOUBLE_EQ(a.m_dFirst, 1);
    EXPECT_EQ(a.m_pParent, root);
    ASSERT_EQ(a.m_children.GetSize(), 2);
    EXPECT_DOUBLE_EQ(a.m_children[0]->m_dFirst, 2);
    ASSERT_EQ(a.m_children[1]->m_children.GetSize(), 1);
    EXPECT_DOUBLE_EQ(a.m_children[1]->m_children[0]->m_dFirst, 6);
    EXPECT_DOUBLE_EQ(root->m_children[1]->m_dFirst, 12);
    delete root;
}

TEST(PolylineOffsetTest, InsetTreeNestsTheRepeatedInsets) {
    auto p = Make(Dumbbell(4), true);
    p->BuildInsetTree(2.5);
    // The first inset splits into two squares, each of which shrinks until nothing is left.
    ASSERT_EQ(p->m_children.GetSize(), 2);
    EXPECT_GT(p->m_allInsets.GetSize(), 2);
    for (INT_PTR i = 0; i < p->m_allInsets.GetSize(); ++i) {
        const CPolyline* node = p->m_allInsets[i];
        EXPECT_NE(node->m_pInsetParent, nullptr);
        const int level = std::abs(node->m_nInsetLevel);
        EXPECT_EQ(level, std::abs(node->m_pInsetParent->m_nInsetLevel) + 1);
        if (node->m_children.GetSize() == 0) {
            EXPECT_LT(node->m_nInsetLevel, 0);
        }
    }
    auto none = Make(kSquare, true);
    none->BuildInsetTree(0.000001);
    EXPECT_EQ(none->m_children.GetSize(), 0);
}

}  // namespace
