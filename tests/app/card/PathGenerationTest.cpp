// Path group generation: the table check, the contour sides, the depth layers, the pocket's
// step-over, boundaries and border passes, the refusals, and the pocket geometry checked with
// Clipper rather than with the builders.
#include <gtest/gtest.h>

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/card/PathFiles.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/PathTestSupport.h"

using namespace app_test;
using namespace path_test;

namespace {

constexpr double kTop = 20.0;  // the material thickness of PathMachine
constexpr double kClipperUnits = 1000.0;

// The corners must be ordered, x0 <= x1 and y0 <= y1; the inside test and the width and height
// taken from a box rely on it.
struct Box {
    double x0, y0, x1, y1;
};

// Distance of the point from the rectangle's outline.
double DistanceToOutline(double x, double y, const Box& b) {
    const bool inside = x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1;
    if (inside) {
        // Inside, the nearest edge decides: (103, 130) in kPart gives min(3, 97, 30, 30) = 3. The
        // result has no sign, so a caller that cares about the side has to check it separately.
        return std::min({x - b.x0, b.x1 - x, y - b.y0, b.y1 - y});
    }
    // Each term is zero while the point lies within the box's range on that axis. Beyond one edge
    // the result is the perpendicular distance, beyond a corner the diagonal one: (97, 97) against
    // kPart gives hypot(3, 3) = 4.243.
    const double dx = std::max({b.x0 - x, 0.0, x - b.x1});
    const double dy = std::max({b.y0 - y, 0.0, y - b.y1});
    return std::hypot(dx, dy);
}

// The distinct heights of the cutting layers below the material top.
int LayerCount(const PathGroup& group) {
    // Heights are keyed as whole millionths of a millimetre, so that rounding differences between
    // blocks of one layer do not count as extra layers.
    std::set<long long> levels;
    for (const PointSegment* block : group.m_vecResults) {
        const double z = block->GetEndPoint()->m_dZ;
        if (z < kTop - 1e-6) {
            levels.insert(std::llround(z * 1e6));
        }
    }
    return static_cast<int>(levels.size());
}

double LowestZ(const PathGroup& group) {
    // Starting at the material top means that a group without blocks, or one that never cuts,
    // yields kTop.
    double z = kTop;
    for (const PointSegment* block : group.m_vecResults) {
        z = std::min(z, block->GetEndPoint()->m_dZ);
    }
    return z;
}

// Copies the points out of the blocks, so the list stays usable after the group is cleared or
// generated again.
std::vector<CPoint3D> Points(const PathGroup& group) {
    std::vector<CPoint3D> points;
    for (const PointSegment* block : group.m_vecResults) {
        points.push_back(*block->GetEndPoint());
    }
    return points;
}

// The cutting points of the final layer, in cutting order.
std::vector<CPoint3D> FinalLayer(const PathGroup& group) {
    const double bottom = LowestZ(group);
    std::vector<CPoint3D> points;
    for (const PointSegment* block : group.m_vecResults) {
        const CPoint3D& p = *block->GetEndPoint();
        // Only end points are looked at, so a plunge that ends at the bottom height belongs to the
        // layer too.
        if (std::fabs(p.m_dZ - bottom) < 1e-6) {
            points.push_back(p);
        }
    }
    return points;
}

int Count(const std::vector<std::string>& texts, const char* marker) {
    // Compares whole texts, not parts of them, so a message with the marker inside a longer text
    // is not counted.
    return static_cast<int>(std::count(texts.begin(), texts.end(), std::string(marker)));
}

class PathGeneration : public ::testing::Test {
public:
    // The document keeps working with the card inside m_machine, which therefore has to outlive
    // it.
    PathGeneration() { m_doc.SetCard(&m_machine.m_card); }
    // Runs before the members are destroyed, so the groups are cleared while the card and the
    // message recorder still exist.
    ~PathGeneration() override { m_doc.ClearPathGroups(); }

    // The shape call takes a centre and a size: kPart becomes centre (150, 130), 100 wide and 60
    // high. The curve returned is the one just added to the document.
    CCompoundCurve* Rectangle(const Box& b) {
        m_doc.AddRectangleShape((b.x0 + b.x1) / 2.0, (b.y0 + b.y1) / 2.0, b.x1 - b.x0, b.y1 - b.y0);
        return m_doc.GetLastCurve();
    }
    CCompoundCurve* Circle(double cx, double cy, double r) {
        m_doc.AddEllipseShape(cx, cy, r, r);
        return m_doc.GetLastCurve();
    }

    // A 6 mm tool, 5 mm deep in one pass.
    static PathGroup Group(int pathType, std::vector<CCompoundCurve*> curves) {
        // Fields not set here keep the defaults of PathGroup. The 6 mm width puts an offset path 3
        // mm from its curve, and process 1 keeps a contour on the line. Whoever generates the
        // group must also call ClearResults.
        PathGroup g;
        g.m_tool.m_dPara1 = 6.0;
        g.m_tool.m_dPara2 = 100.0;
        g.m_iPathType = pathType;
        g.m_dTotalDepth = 5.0;
        g.m_dStepDepth = 5.0;
        g.m_iCurrentContourProcess = 1;
        g.m_iOverlapRate = 50;
        g.m_vecInputCurves = std::move(curves);
        return g;
    }

    CRuviRIDoc& Doc() { return m_doc; }

    // Declared before m_doc, so it is built first and destroyed last, as the document's link to
    // the card requires.
    PathMachine m_machine;
    MessageBoxRecorder m_messages;
    CRuviRIDoc m_doc;
};

// Each row builds its curves and group, generates once and says what must follow.
struct GenerationCase {
    const char* name;
    // Called inside the loop after the document has been emptied, so every row creates its own
    // curves and never sees those of another row.
    std::function<PathGroup(PathGeneration&)> make;
    // The value of m_bGenerated before the run. Starting from 0 in one row and 1 in another shows
    // whether a refusal leaves the flag alone or writes it.
    int initialFlag;
    int offTableMessages;
    int tooDeepMessages;
    int ringLimitMessages;
    int flagAfter;
    bool resultsEmpty;
    // The number of distinct cutting heights. A total of 5 in steps of 2 needs 3 layers, since two
    // steps reach only 4; a last depth of 1 turns a single 5 mm pass into 2 layers.
    int layers;  // -1: not checked
    // Null when the counts and flags already say enough.
    std::function<void(const PathGroup&)> check;
};

using PathGenerationTable = PathGeneration;

PathGroup Contour(PathGenerationTable& t, const Box& b, double total, double step, double last,
                  int process = 1) {
    PathGroup g = PathGenerationTable::Group(kPathTypeContour, {t.Rectangle(b)});
    g.m_dTotalDepth = total;
    g.m_dStepDepth = step;
    g.m_dLastDepth = last;
    g.m_iCurrentContourProcess = process;
    return g;
}

// The last depth has a different threshold here than for a contour: 0.05 still adds a layer to a
// pocket, giving 2, while a contour ignores it and stays at 1.
PathGroup Pocket(PathGenerationTable& t, const Box& b, double total, double step, double last) {
    PathGroup g = PathGenerationTable::Group(kPathTypePocket, {t.Rectangle(b)});
    g.m_dTotalDepth = total;
    g.m_dStepDepth = step;
    g.m_dLastDepth = last;
    return g;
}

// Centred on (150, 130), the point where the tests place their round holes.
const Box kPart{100.0, 100.0, 200.0, 160.0};

void ExpectOnTheLine(const PathGroup& g) {
    // Takes all points, not just the final layer, so moves above the material have to stay over
    // the line as well. No offset is involved, which allows the tight tolerance.
    for (const CPoint3D& p : Points(g)) {
        EXPECT_NEAR(DistanceToOutline(p.m_dX, p.m_dY, kPart), 0.0, 1e-6) << p.m_dX << ", " << p.m_dY;
    }
}

TEST_F(PathGeneration, EdgeCasesOfTheGeneration) {
    // The numbers after each builder are, in order: the starting flag, the off-table, too-deep and
    // ring-limit message counts, the flag afterwards, whether the results are empty, and the layer
    // count.
    const std::vector<GenerationCase> cases = {
        {"touches x = 0 and y = 0",
         [](PathGeneration& t) {
             return Contour(t, {0, 0, 50, 30}, 5, 5, 0);
         },
         0, 0, 0, 0, 1, false, 1, nullptr},
        {"ends exactly at the table size",
         [](PathGeneration& t) {
             // The limits themselves are allowed: 1000 in x and 800 in y pass, while half a
             // millimetre more on either axis is refused in the next two rows.
             return Contour(t, {950, 770, 1000, 800}, 5, 5, 0);
         },
         0, 0, 0, 0, 1, false, 1, nullptr},
        {"beyond the table in x",
         [](PathGeneration& t) {
             return Contour(t, {960, 700, 1000.5, 750}, 5, 5, 0);
         },
         0, 1, 0, 0, 0, true, -1, nullptr},
        {"beyond the table in y, flag kept set",
         [](PathGeneration& t) {
             // The flag starts at 1 and must still be 1, so the table check gives up without
             // writing it; the row before shows the same with 0.
             return Contour(t, {10, 700, 50, 800.5}, 5, 5, 0);
         },
         1, 1, 0, 0, 1, true, -1, nullptr},
        {"below x = 0",
         [](PathGeneration& t) {
             return Contour(t, {-0.5, 10, 20, 20}, 5, 5, 0);
         },
         0, 1, 0, 0, 0, true, -1, nullptr},
        {"process 1 cuts on the line", [](PathGeneration& t) { return Contour(t, kPart, 5, 5, 0, 1); }, 0, 0,
         0, 0, 1, false, 1, ExpectOnTheLine},
        {"process 7 cuts on the line", [](PathGeneration& t) { return Contour(t, kPart, 5, 5, 0, 7); }, 0, 0,
         0, 0, 1, false, 1, ExpectOnTheLine},
        {"process 0 cuts outside by half the width",
         [](PathGeneration& t) { return Contour(t, kPart, 5, 5, 0, 0); }, 0, 0, 0, 0, 1, false, 1,
         [](const PathGroup& g) {
             for (const CPoint3D& p : FinalLayer(g)) {
                 // Mitred corners reach 3 x sqrt(2) from the corner.
                 EXPECT_FALSE(p.m_dX > kPart.x0 && p.m_dX < kPart.x1 && p.m_dY > kPart.y0 &&
                              p.m_dY < kPart.y1);
                 EXPECT_GE(DistanceToOutline(p.m_dX, p.m_dY, kPart), 3.0 - 1e-3);
                 EXPECT_LE(DistanceToOutline(p.m_dX, p.m_dY, kPart), 3.0 * std::sqrt(2.0) + 1e-3);
             }
         }},
        {"process 2 cuts inside by half the width",
         [](PathGeneration& t) { return Contour(t, kPart, 5, 5, 0, 2); }, 0, 0, 0, 0, 1, false, 1,
         [](const PathGroup& g) {
             for (const CPoint3D& p : FinalLayer(g)) {
                 // Equality works here, unlike outside, because an inner corner such as (103, 103)
                 // is 3 mm from both of its edges.
                 EXPECT_NEAR(DistanceToOutline(p.m_dX, p.m_dY, kPart), 3.0, 1e-3);
                 // The distance alone cannot tell the sides apart: a path running 3 mm left or
                 // right of the part would pass the line above.
                 EXPECT_TRUE(p.m_dX > kPart.x0 && p.m_dX < kPart.x1);
             }
         }},
        {"total 5 step 5 last 0: one pass", [](PathGeneration& t) { return Contour(t, kPart, 5, 5, 0); }, 0,
         0, 0, 0, 1, false, 1, nullptr},
        {"total 5 step 2: several layers", [](PathGeneration& t) { return Contour(t, kPart, 5, 2, 0); }, 0, 0,
         0, 0, 1, false, 3, nullptr},
        {"total 5 step 5 last 1: not a single pass",
         [](PathGeneration& t) { return Contour(t, kPart, 5, 5, 1); }, 0, 0, 0, 0, 1, false, 2, nullptr},
        {"last 0.05 is unset for a contour", [](PathGeneration& t) { return Contour(t, kPart, 5, 5, 0.05); },
         0, 0, 0, 0, 1, false, 1, nullptr},
        {"last 0.05 is set for a pocket", [](PathGeneration& t) { return Pocket(t, kPart, 5, 5, 0.05); }, 0,
         0, 0, 0, 1, false, 2, nullptr},
        {"a pocket group without vertices sets the flag",
         [](PathGeneration& t) {
             // A curve without vertices is not an error: no message appears, the flag is set and
             // the results stay empty. The index has to be stored by hand from what AppendCurve
             // returns.
             auto* empty = new CCompoundCurve;
             empty->m_iIndex = t.Doc().AppendCurve(empty);
             return PathGenerationTable::Group(kPathTypePocket, {empty});
         },
         0, 0, 0, 0, 1, true, -1, nullptr},
        {"another path type only sets the flag",
         [](PathGeneration& t) {
             PathGroup g = Contour(t, kPart, 5, 5, 0);
             // The curve and depths are valid for a contour, so the empty result can only come
             // from the type.
             g.m_iPathType = 5;
             return g;
         },
         0, 0, 0, 0, 1, true, -1, nullptr},
        {"a contour deeper than the material: one message",
         [](PathGeneration& t) {
             PathGroup g = Contour(t, kPart, 25, 5, 0);
             // Both curves are too deep at 25 mm in 20 mm of material, yet a contour group reports
             // it once for the whole group.
             g.m_vecInputCurves.push_back(t.Rectangle({300, 100, 340, 140}));
             return g;
         },
         0, 0, 1, 0, 1, true, -1, nullptr},
        {"a pocket deeper than the material: one message per outer boundary",
         [](PathGeneration& t) {
             PathGroup g = Pocket(t, kPart, 25, 5, 0);
             // A second outer boundary, hence the two messages expected below.
             g.m_vecInputCurves.push_back(t.Rectangle({300, 100, 340, 140}));
             g.m_vecInputCurves.push_back(t.Circle(150, 130, 10));  // a hole: no message of its own
             return g;
         },
         0, 0, 2, 0, 1, true, -1, nullptr},
        {"limited rings below -1 are refused",
         [](PathGeneration& t) {
             PathGroup g = Pocket(t, kPart, 5, 5, 0);
             g.m_iScanType = 1;
             g.m_bLimitTimes = 1;
             // One below the lowest accepted value. The refusal shows the ring-limit message and
             // leaves the flag at 0, whereas -1 in the next row generates normally.
             g.m_iContourLaps = -2;
             return g;
         },
         0, 0, 0, 1, 0, true, -1, nullptr},
        {"limited rings of -1 clear the whole pocket",
         [](PathGeneration& t) {
             PathGroup g = Pocket(t, kPart, 5, 5, 0);
             g.m_iScanType = 1;
             g.m_bLimitTimes = 1;
             g.m_iContourLaps = -1;
             return g;
         },
         0, 0, 0, 0, 1, false, 1, nullptr},
        {"a hole whose outer curve is not in the group is a pocket of its own",
         [](PathGeneration& t) {
             // Added to the document but deliberately left out of the group, so the circle lies
             // inside a curve that the group does not know.
             t.Rectangle(kPart);
             return PathGenerationTable::Group(kPathTypePocket, {t.Circle(150, 130, 10)});
         },
         0, 0, 0, 0, 1, false, 1,
         [](const PathGroup& g) {
             // Without a border pass the filling reaches half a step-over (1.5) from the outline.
             for (const CPoint3D& p : Points(g)) {
                 // An overlap of 50 on a 6 mm tool gives a step-over of 3, half of it is 1.5, and
                 // the circle's radius of 10 leaves 8.5.
                 EXPECT_LE(std::hypot(p.m_dX - 150.0, p.m_dY - 130.0), 8.5 + 0.02);
             }
         }},
    };
    for (const GenerationCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc.DeleteContents();
        // The recorder collects messages over all rows, so the count taken here marks where this
        // row's messages begin.
        const std::vector<std::string> before = m_messages.Texts();
        PathGroup group = c.make(*this);
        // Set after the builder has run, so the row's value is the one that counts.
        group.m_bGenerated = c.initialFlag;
        group.GeneratePaths(m_doc);
        std::vector<std::string> shown(m_messages.Texts().begin() + static_cast<long>(before.size()),
                                       m_messages.Texts().end());
        EXPECT_EQ(Count(shown, kOffTableText), c.offTableMessages);
        EXPECT_EQ(Count(shown, kTooDeepText), c.tooDeepMessages);
        EXPECT_EQ(Count(shown, kRingLimitText), c.ringLimitMessages);
        // Catches any message with a text other than the three counted above.
        EXPECT_EQ(static_cast<int>(shown.size()),
                  c.offTableMessages + c.tooDeepMessages + c.ringLimitMessages);
        EXPECT_EQ(group.m_bGenerated, c.flagAfter);
        EXPECT_EQ(group.m_vecResults.empty(), c.resultsEmpty);
        if (c.layers >= 0) {
            EXPECT_EQ(LayerCount(group), c.layers);
        }
        if (c.check) {
            c.check(group);
        }
        // Must be done for every row, because destroying a group does not free its blocks.
        group.ClearResults();
    }
}

TEST_F(PathGeneration, AnOverlapOf100StepsOverTheFullWidth) {
    CCompoundCurve* part = Rectangle(kPart);
    PathGroup full = Group(kPathTypePocket, {part});
    // The two ends of the range, 100 and 0, have to give the same path, while 50 steps by 3 mm and
    // so needs more lines.
    full.m_iOverlapRate = 100;
    PathGroup none = Group(kPathTypePocket, {part});
    none.m_iOverlapRate = 0;
    PathGroup half = Group(kPathTypePocket, {part});
    half.m_iOverlapRate = 50;
    full.GeneratePaths(m_doc);
    none.GeneratePaths(m_doc);
    half.GeneratePaths(m_doc);
    const std::vector<CPoint3D> a = Points(full);
    const std::vector<CPoint3D> b = Points(none);
    ASSERT_FALSE(a.empty());
    // Stops the test on a mismatch, since the loop indexes both lists with one counter.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(a[i].m_dX, b[i].m_dX, 1e-9);
        EXPECT_NEAR(a[i].m_dY, b[i].m_dY, 1e-9);
    }
    EXPECT_GT(Points(half).size(), a.size());
    full.ClearResults();
    none.ClearResults();
    half.ClearResults();
}

TEST_F(PathGeneration, GeneratingTwiceGivesTheSameBlocksAndCopiesShareThem) {
    CCompoundCurve* part = Rectangle(kPart);
    CCompoundCurve* hole = Circle(150, 130, 10);
    for (int pathType : {kPathTypeContour, kPathTypePocket}) {
        PathGroup group = Group(pathType, {part, hole});
        // With a total depth of 5 this gives three layers, so the comparison also covers the moves
        // between layers.
        group.m_dStepDepth = 2.0;
        group.GeneratePaths(m_doc);
        const std::vector<CPoint3D> first = Points(group);
        ASSERT_FALSE(first.empty());
        {
            // A copy shares the blocks; destroying it frees none of them.
            PathGroup copy = group;
            // The vectors hold pointers, so they are equal only if both groups refer to the very
            // same blocks.
            EXPECT_EQ(copy.m_vecResults, group.m_vecResults);
        }
        // Generated again without clearing first: the new blocks must replace the old ones,
        // otherwise the size check below would fail.
        group.GeneratePaths(m_doc);
        const std::vector<CPoint3D> second = Points(group);
        ASSERT_EQ(first.size(), second.size());
        for (size_t i = 0; i < first.size(); ++i) {
            EXPECT_DOUBLE_EQ(first[i].m_dX, second[i].m_dX);
            EXPECT_DOUBLE_EQ(first[i].m_dY, second[i].m_dY);
            EXPECT_DOUBLE_EQ(first[i].m_dZ, second[i].m_dZ);
        }
        group.ClearResults();
        EXPECT_TRUE(group.m_vecResults.empty());
        EXPECT_TRUE(group.m_vecSecondResults.empty());
    }
}

TEST_F(PathGeneration, APocketOfSeveralOuterBoundariesReportsProgress) {
    CCompoundCurve* a = Rectangle(kPart);
    CCompoundCurve* b = Rectangle({300, 100, 340, 140});
    CCompoundCurve* hole = Circle(150, 130, 10);
    ProgressRecorder progress;
    PathGroup one = Group(kPathTypePocket, {a, hole});
    one.GeneratePaths(m_doc);
    // A single outer boundary shows no progress window; the hole does not count as one.
    EXPECT_TRUE(progress.Windows().empty());
    PathGroup two = Group(kPathTypePocket, {a, b, hole});
    two.GeneratePaths(m_doc);
    ASSERT_EQ(progress.Windows().size(), 1u);
    const ProgressRecorder::Window& window = progress.Windows()[0];
    EXPECT_EQ(window.caption, kGeneratingText);
    EXPECT_EQ(window.lower, 0);
    // The range is the number of outer boundaries, 2, not the number of curves, 3, and the
    // position moves once for each boundary.
    EXPECT_EQ(window.upper, 2);
    EXPECT_EQ(window.positions, (std::vector<int>{1, 2}));
    EXPECT_TRUE(window.closed);
    one.ClearResults();
    two.ClearResults();
}

TEST_F(PathGeneration, DocumentGroupsAreFreedWhenTheJobIsEmptied) {
    CCompoundCurve* part = Rectangle(kPart);
    {
        // The document's group queue is used under this lock. The block ends before DeleteContents
        // is called, so the lock is no longer held there.
        CSemaphoreLock lock(&g_csPathGroups);
        m_doc.m_dequePathGroups.push_back(Group(kPathTypePocket, {part}));
        m_doc.m_dequePathGroups.back().GeneratePaths(m_doc);
        // Fills the second list by hand, so that emptying the job meets a group with blocks in
        // both lists. The test does not free them itself.
        m_doc.m_dequePathGroups.back().m_vecSecondResults.push_back(new PointSegment(CPoint3D(1, 2, 3), 1));
        ASSERT_FALSE(m_doc.m_dequePathGroups.back().m_vecResults.empty());
    }
    m_doc.DeleteContents();
    EXPECT_TRUE(m_doc.m_dequePathGroups.empty());
}

// A 100 x 60 rectangle with a 20 mm round hole and a 6 mm tool.
class PocketGeometry : public PathGeneration {
protected:
    PocketGeometry() {
        m_part = Rectangle(kPart);
        m_hole = Circle(150.0, 130.0, 10.0);
    }

    // Hides the free function of the same name. A border of 1 cuts the rings before the filling, 2
    // after it. The group comes back already generated in three layers, and the caller has to
    // clear it.
    PathGroup Pocket(int border) {
        PathGroup g = Group(kPathTypePocket, {m_part, m_hole});
        g.m_dStepDepth = 2.0;
        g.m_iContourType = border;
        g.m_iOverlapRate = 40;
        g.GeneratePaths(m_doc);
        return g;
    }

    static ClipperLib::IntPoint ToInt(double x, double y) {
        // Rounds rather than truncates: 102.9999999 becomes 103000, where a plain cast would give
        // 102999.
        return {static_cast<ClipperLib::cInt>(std::llround(x * kClipperUnits)),
                static_cast<ClipperLib::cInt>(std::llround(y * kClipperUnits))};
    }
    // The outline offset by delta mm with round joins (Clipper's own offset).
    static ClipperLib::Paths Offset(const ClipperLib::Path& path, double delta) {
        // The first argument is the miter limit, which round joins do not use; the second lets
        // arcs deviate by one Clipper unit, 0.001 mm.
        ClipperLib::ClipperOffset offset(2.0, 0.001 * kClipperUnits);
        offset.AddPath(path, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
        ClipperLib::Paths out;
        // The distance needs the same scaling as the coordinates. A negative one shrinks the
        // polygon.
        offset.Execute(out, delta * kClipperUnits);
        return out;
    }
    static ClipperLib::Path RectanglePath() {
        return {ToInt(kPart.x0, kPart.y0), ToInt(kPart.x1, kPart.y0), ToInt(kPart.x1, kPart.y1),
                ToInt(kPart.x0, kPart.y1)};
    }
    static ClipperLib::Path CirclePath(double r) {
        ClipperLib::Path path;
        // A point every half degree. At radius 10 the chords leave the true circle by about 0.0001
        // mm, well below one Clipper unit.
        for (int i = 0; i < 720; ++i) {
            const double a = 2.0 * M_PI * i / 720.0;
            path.push_back(ToInt(150.0 + r * std::cos(a), 130.0 + r * std::sin(a)));
        }
        return path;
    }

    // On the ring that runs half a tool width inside the border or outside the hole.
    static bool OnBorderRing(const CPoint3D& p) {
        // Half the tool width is 3, so the ring around the hole has radius 10 + 3 = 13.
        return std::fabs(DistanceToOutline(p.m_dX, p.m_dY, kPart) - 3.0) < 0.05 ||
               std::fabs(std::hypot(p.m_dX - 150.0, p.m_dY - 130.0) - 13.0) < 0.05;
    }

    CCompoundCurve* m_part = nullptr;
    CCompoundCurve* m_hole = nullptr;
};

// With a border pass the innermost ring, half a tool width inside, bounds the filling.
TEST_F(PocketGeometry, TheFinalLayerStaysInsideTheOutlineAndOutsideTheHole) {
    for (int border : {1, 2}) {
        SCOPED_TRACE(border);
        PathGroup g = Pocket(border);
        const std::vector<CPoint3D> layer = FinalLayer(g);
        // Without enough points the loop below could pass without checking anything.
        ASSERT_GT(layer.size(), 10u);
        // A little slack for the builders' rounding and the circle's chords.
        const ClipperLib::Paths allowed = Offset(RectanglePath(), -3.0 + 0.01);
        // Grows the hole to 12.95 rather than 13, so chords of a ring at radius 13 may dip
        // slightly inwards.
        const ClipperLib::Paths forbidden = Offset(CirclePath(10.0), 3.0 - 0.05);
        ASSERT_EQ(allowed.size(), 1u);
        ASSERT_EQ(forbidden.size(), 1u);
        const double bottom = LowestZ(g);
        // A block stores only its end, so each move runs from the previous block's end to its own,
        // and the first block has no start to test.
        for (size_t i = 1; i < g.m_vecResults.size(); ++i) {
            // Along every cutting move of the layer, not only at its ends: a line may not cross
            // the hole.
            const CPoint3D& a = *g.m_vecResults[i - 1]->GetEndPoint();
            const CPoint3D& b = *g.m_vecResults[i]->GetEndPoint();
            // Both ends must lie at the bottom, which leaves out plunges, retracts and the other
            // layers.
            if (std::fabs(a.m_dZ - bottom) > 1e-6 || std::fabs(b.m_dZ - bottom) > 1e-6) {
                continue;
            }
            for (int k = 0; k <= 10; ++k) {
                const double x = a.m_dX + (b.m_dX - a.m_dX) * k / 10.0;
                const double y = a.m_dY + (b.m_dY - a.m_dY) * k / 10.0;
                const ClipperLib::IntPoint p = ToInt(x, y);
                // PointInPolygon returns 0 outside, 1 inside and -1 on the edge. Both checks
                // accept the edge: not outside the allowed area, not inside the forbidden one.
                EXPECT_NE(ClipperLib::PointInPolygon(p, allowed[0]), 0) << x << ", " << y;
                EXPECT_NE(ClipperLib::PointInPolygon(p, forbidden[0]), 1) << x << ", " << y;
            }
        }
        g.ClearResults();
    }
}

TEST_F(PocketGeometry, TheBorderRingsComeBeforeOrAfterTheFilling) {
    PathGroup before = Pocket(1);
    PathGroup after = Pocket(2);
    const std::vector<CPoint3D> first = FinalLayer(before);
    const std::vector<CPoint3D> last = FinalLayer(after);
    ASSERT_GT(first.size(), 10u);
    ASSERT_GT(last.size(), 10u);
    // Only the order within the final layer is judged, by its first and last points: one must lie
    // on a ring and the other in the filling, and the other way round for the second group.
    EXPECT_TRUE(OnBorderRing(first.front()));
    EXPECT_FALSE(OnBorderRing(first.back()));
    EXPECT_FALSE(OnBorderRing(last.front()));
    EXPECT_TRUE(OnBorderRing(last.back()));
    before.ClearResults();
    after.ClearResults();
}

TEST_F(PocketGeometry, TheContourPathSlowsDownAroundTheHoleOnly) {
    // Bend slow-down: full speed from 500 mm radius, the lowest factor below 5 mm, a lowest
    // acceleration of 20 at the tool speed 100, and a bend speed ratio of 0.8 for tool 7.
    m_machine.m_card.m_Para.m_dMaxLen4DecArc = 500.0;
    m_machine.m_card.m_Para.m_dRefR4DecArc = 5.0;
    m_machine.m_card.m_Para.m_dMinAcc4DecArc = 20.0;
    m_machine.m_card.m_Para.m_dArcSpeed[7] = 0.8;
    // The outline with a vertex in the middle of its lower edge, so that the path has a block
    // between two collinear neighbours.
    CCompoundCurve* outline = MakeCurve({{100, 100}, {150, 100}, {200, 100}, {200, 160}, {100, 160}}, true);
    outline->m_iIndex = m_doc.AppendCurve(outline);
    outline->BuildAreaPath();
    PathGroup g = Group(kPathTypeContour, {outline, m_hole});
    g.GeneratePaths(m_doc);
    ASSERT_GT(g.m_vecResults.size(), 20u);

    // By hand, for the hole's path on the line (radius 10) with no radius bands set:
    // K = 20 / 100, F = 0.8, factor = (K + (1 - K F) (10 - 5) / (500 - 5)) F.
    const double K = 0.2;
    const double F = 0.8;
    // In numbers: 1 - 0.16 = 0.84, times 5 / 495 gives 0.0085, plus 0.2 gives 0.2085, and times
    // 0.8 about 0.1668.
    const double expected = (K + (1.0 - K * F) * (10.0 - 5.0) / (500.0 - 5.0)) * F;
    int onHole = 0;
    int straight = 0;
    // The first and last blocks are skipped, since a bend needs a neighbour on both sides.
    for (size_t i = 1; i + 1 < g.m_vecResults.size(); ++i) {
        const CPoint3D& p0 = *g.m_vecResults[i - 1]->GetEndPoint();
        const CPoint3D& p1 = *g.m_vecResults[i]->GetEndPoint();
        const CPoint3D& p2 = *g.m_vecResults[i + 1]->GetEndPoint();
        // Twice the area of the triangle p0, p1, p2, which is zero when the three points lie on
        // one line.
        const double cross =
            (p1.m_dX - p0.m_dX) * (p2.m_dY - p0.m_dY) - (p1.m_dY - p0.m_dY) * (p2.m_dX - p0.m_dX);
        const bool flat = std::fabs(p0.m_dZ - p1.m_dZ) < 1e-9 && std::fabs(p1.m_dZ - p2.m_dZ) < 1e-9;
        // Repeated points would also make the cross product zero and be taken for a straight run.
        const bool distinct = std::hypot(p1.m_dX - p0.m_dX, p1.m_dY - p0.m_dY) > 1e-6 &&
                              std::hypot(p2.m_dX - p1.m_dX, p2.m_dY - p1.m_dY) > 1e-6;
        if (flat && distinct && std::fabs(cross) < 1e-9) {
            ++straight;
            // The vertex at (150, 100) is such a block: it has no bend, so its speed must not be
            // reduced.
            EXPECT_DOUBLE_EQ(p1.m_dSpeedRatio, 1.0) << i;
        }
        auto r = [](const CPoint3D& p) { return std::hypot(p.m_dX - 150.0, p.m_dY - 130.0); };
        // All three points must be on the circle, because the bend radius of 10 holds only if both
        // neighbours lie on it too.
        if (flat && distinct && std::fabs(r(p0) - 10.0) < 1e-3 && std::fabs(r(p1) - 10.0) < 1e-3 &&
            std::fabs(r(p2) - 10.0) < 1e-3) {
            ++onHole;
            EXPECT_NEAR(p1.m_dSpeedRatio, expected, 1e-3) << i;
        }
    }
    // Makes sure the loop really met both kinds of block; otherwise its expectations might never
    // have run.
    EXPECT_GT(onHole, 20);
    EXPECT_GT(straight, 0);
    g.ClearResults();
}

}  // namespace
