// The contour hierarchy: depths, outer flags, parents, inner lists and part groups.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "app/document/RuviRIDoc.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/PathTestSupport.h"
#include "toolpath/PathGroup.h"

using namespace app_test;

namespace {

class ContourTree : public ::testing::Test {
protected:
    ~ContourTree() override {
        for (CCompoundCurve* curve : m_owned) {
            delete curve;
        }
        g_bCancelOperation = 0;
    }

    // A square curve centred on the origin with its integer outline, owned by the fixture.
    CCompoundCurve* Square(double half, int index) {
        return Own(MakeRectangle(-half, -half, half, half, index));
    }
    CCompoundCurve* Own(CCompoundCurve* curve) {
        curve->BuildAreaPath();
        m_owned.push_back(curve);
        return curve;
    }

    CRuviRIDoc m_doc;
    std::vector<CCompoundCurve*> m_owned;
};

TEST_F(ContourTree, ConcentricSquaresMakeAHole) {
    CCompoundCurve* outer = Square(10, 0);
    CCompoundCurve* inner = Square(5, 1);
    for (bool quick : {true, false}) {
        SCOPED_TRACE(quick);
        m_doc.BuildContourTree({outer, inner}, false, quick, false);
        EXPECT_EQ(inner->m_nDepth, 1);
        EXPECT_EQ(inner->m_bOuter, 0);
        EXPECT_EQ(inner->m_pParent, outer);
        EXPECT_EQ(outer->m_nDepth, 0);
        EXPECT_EQ(outer->m_bOuter, 1);
        EXPECT_EQ(outer->m_pParent, nullptr);
        EXPECT_EQ(outer->m_aHoles, std::vector<CCompoundCurve*>{inner});
    }
}

TEST_F(ContourTree, ThreeNestedSquaresTakeTheLastContainerFound) {
    CCompoundCurve* a = Square(30, 0);
    CCompoundCurve* b = Square(20, 1);
    CCompoundCurve* c = Square(10, 2);
    m_doc.BuildContourTree({a, b, c}, false, true, false);
    EXPECT_EQ(c->m_nDepth, 2);
    EXPECT_EQ(c->m_bOuter, 1);
    EXPECT_EQ(b->m_nDepth, 1);
    EXPECT_EQ(b->m_bOuter, 0);
    EXPECT_EQ(c->m_pParent, a);
    EXPECT_EQ(a->m_aHoles, (std::vector<CCompoundCurve*>{c, b}));
    EXPECT_TRUE(b->m_aHoles.empty());

    m_doc.BuildContourTree({c, b, a}, false, true, false);
    EXPECT_EQ(c->m_nDepth, 2);
    EXPECT_EQ(b->m_nDepth, 1);
    EXPECT_EQ(c->m_pParent, b);
    EXPECT_EQ(b->m_pParent, a);
    EXPECT_EQ(a->m_aHoles, std::vector<CCompoundCurve*>{b});
    EXPECT_EQ(b->m_aHoles, std::vector<CCompoundCurve*>{c});
}

TEST_F(ContourTree, PartGroupsPutAnIslandInAHoleIntoTheOuterGroup) {
    CCompoundCurve* a = Square(30, 0);
    CCompoundCurve* b = Square(20, 1);
    CCompoundCurve* c = Square(10, 2);
    CCompoundCurve* apart = Own(MakeRectangle(100, 100, 110, 110, 3));
    std::vector<std::vector<CCompoundCurve*>> groups;
    m_doc.BuildPartGroups({a, b, c, apart}, groups, true, false);
    EXPECT_EQ(b->m_pParent, a);
    EXPECT_EQ(c->m_pParent, a);
    ASSERT_EQ(groups.size(), 2u);
    // Work-list order is the reverse of the input.
    EXPECT_EQ(groups[0], std::vector<CCompoundCurve*>{apart});
    ASSERT_EQ(groups[1].size(), 3u);
    EXPECT_EQ(groups[1][0], a);
    EXPECT_EQ(std::count(groups[1].begin(), groups[1].end(), b), 1);
    EXPECT_EQ(std::count(groups[1].begin(), groups[1].end(), c), 1);
}

TEST_F(ContourTree, AnOpenCurveContainsNothing) {
    // An open square outline around a small closed square.
    CCompoundCurve* open = Own(MakeCurve({{-10, -10}, {10, -10}, {10, 10}, {-10, 10}, {-10, -9}}, false, 0));
    CCompoundCurve* small = Square(2, 1);
    for (bool quick : {true, false}) {
        m_doc.BuildContourTree({open, small}, false, quick, false);
        EXPECT_EQ(small->m_nDepth, 0);
        EXPECT_EQ(small->m_pParent, nullptr);
        EXPECT_TRUE(open->m_aHoles.empty());
    }
}

TEST_F(ContourTree, QuickModeStopsAtTheFirstOutsidePointUnlessTolerant) {
    CCompoundCurve* container = Square(10, 0);
    // Its first vertex lies outside the container, the others inside.
    CCompoundCurve* candidate = Own(MakeCurve({{-12, 0}, {0, -5}, {5, 5}}, false, 1));
    m_doc.BuildContourTree({container, candidate}, false, true, false);
    EXPECT_EQ(candidate->m_pParent, nullptr);
    m_doc.BuildContourTree({container, candidate}, false, true, true);
    EXPECT_EQ(candidate->m_pParent, container);
}

TEST_F(ContourTree, AllPointsModeAcceptsTouchingTheBoundary) {
    CCompoundCurve* container = Square(10, 0);
    CCompoundCurve* touching = Own(MakeRectangle(-10, -5, 0, 5, 1));
    m_doc.BuildContourTree({container, touching}, false, false, false);
    EXPECT_EQ(touching->m_pParent, container);
}

TEST_F(ContourTree, DeletedAndEmptyCurvesKeepTheirMembers) {
    CCompoundCurve* outer = Square(10, 0);
    CCompoundCurve* deleted = Square(5, 1);
    deleted->m_bUsed = 1;
    deleted->m_nDepth = 7;
    auto* empty = new CCompoundCurve;
    empty->m_nDepth = 5;
    m_owned.push_back(empty);
    m_doc.BuildContourTree({outer, deleted, empty}, false, true, false);
    EXPECT_EQ(deleted->m_nDepth, 7);
    EXPECT_EQ(empty->m_nDepth, 5);
    EXPECT_TRUE(outer->m_aHoles.empty());
}

TEST_F(ContourTree, CancelFlagStopsBetweenPairs) {
    CCompoundCurve* outer = Square(10, 0);
    CCompoundCurve* inner = Square(5, 1);
    g_bCancelOperation = 1;
    m_doc.BuildContourTree({outer, inner}, false, true, false);
    EXPECT_EQ(inner->m_pParent, nullptr);
    EXPECT_EQ(inner->m_bOuter, 1);  // the later passes still run
    // The other entry points do not read the flag.
    m_doc.BuildGroupedContourTree({outer, inner}, true, false);
    EXPECT_EQ(inner->m_pParent, outer);
}

// A cancel left set by another operation never cuts short the analyses that offer no cancel of
// their own: the run's inner and outer recognition, and a path group's generation (whose milling
// side depends on it).
TEST_F(ContourTree, AnalysesWithoutACancelOfTheirOwnIgnoreALeftCancel) {
    struct Case {
        const char* name;
        std::function<void(CRuviRIDoc&, const std::vector<CCompoundCurve*>&)> analyse;
    };
    const Case cases[] = {
        {"the run's recognition",
         [](CRuviRIDoc& doc, const std::vector<CCompoundCurve*>& curves) {
             doc.RecognizeInnerOuter(curves, true);
         }},
        {"a path group's generation",
         [](CRuviRIDoc& doc, const std::vector<CCompoundCurve*>& curves) {
             path_test::PathMachine machine;
             doc.SetCard(&machine.m_card);
             PathGroup group;
             group.m_iPathType = kPathTypePocket;
             group.m_tool.m_dPara1 = 1.0;
             group.m_dTotalDepth = 1.0;
             group.m_dStepDepth = 1.0;
             group.m_vecInputCurves = curves;
             group.GeneratePaths(doc);
             group.ClearResults();
             doc.SetCard(nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // On the table, where a path group's curves must lie.
        CCompoundCurve* outer = Own(MakeRectangle(10, 10, 30, 30, 0));
        CCompoundCurve* inner = Own(MakeRectangle(15, 15, 25, 25, 1));
        g_bCancelOperation = 1;
        c.analyse(m_doc, {outer, inner});
        EXPECT_EQ(inner->m_pParent, outer);
        EXPECT_EQ(inner->m_bOuter, 0);
        EXPECT_EQ(g_bCancelOperation, 1);  // not theirs to clear either
    }
}

TEST_F(ContourTree, GroupingGivesEachMemberTheOthersIndexes) {
    CCompoundCurve* outer = Square(10, 4);
    CCompoundCurve* hole1 = Own(MakeRectangle(-8, -8, -2, -2, 7));
    CCompoundCurve* hole2 = Own(MakeRectangle(2, 2, 8, 8, 9));
    m_doc.BuildGroupedContourTree({outer, hole1, hole2}, true, false);
    auto ids = [](const CCompoundCurve* curve) {
        std::vector<int> out;
        for (INT_PTR i = 0; i < curve->m_aiBoxLock.GetSize(); ++i) {
            out.push_back(curve->m_aiBoxLock[i]);
        }
        return out;
    };
    // The work list runs hole2, hole1, outer.
    EXPECT_EQ(ids(outer), (std::vector<int>{9, 7}));
    EXPECT_EQ(ids(hole1), (std::vector<int>{4, 9}));
    EXPECT_EQ(ids(hole2), (std::vector<int>{4, 7}));
    EXPECT_DOUBLE_EQ(hole1->m_boxOriginal.m_dMinX, -10.0);
    EXPECT_DOUBLE_EQ(hole1->m_boxOriginal.m_dMaxY, 10.0);
}

TEST_F(ContourTree, TolerantModePreselectsACandidateStickingOut) {
    CCompoundCurve* container = Square(10, 0);
    // Sticks out of the container's box by 1 mm, within 10 % of its size.
    CCompoundCurve* candidate = Own(MakeRectangle(-5, -5, 11, 5, 1));
    m_doc.BuildGroupedContourTree({container, candidate}, true, false);
    EXPECT_EQ(candidate->m_pParent, nullptr);
    m_doc.BuildGroupedContourTree({container, candidate}, true, true);
    EXPECT_EQ(candidate->m_pParent, container);
}

TEST_F(ContourTree, LooseTreeFindsAnOpenCurveCrossingTheBoundary) {
    CCompoundCurve* container = Square(10, 0);
    // Starts outside, ends outside, its middle edge midpoint lies inside.
    CCompoundCurve* open = Own(MakeCurve({{-15, 0}, {15, 0}}, false, 1));
    m_doc.BuildGroupedContourTree({container, open}, true, false);
    EXPECT_EQ(open->m_pParent, nullptr);
    m_doc.BuildLooseContourTree({container, open}, true, false);
    EXPECT_EQ(open->m_pParent, container);
}

TEST_F(ContourTree, DocumentTreeCanLeaveTheFrameOut) {
    CRuviRIDoc doc;
    CCompoundCurve* frame = MakeRectangle(-50, -50, 50, 50, 0);
    CCompoundCurve* part = MakeRectangle(-10, -10, 10, 10, 1);
    CCompoundCurve* hole = MakeRectangle(-5, -5, 5, 5, 2);
    for (CCompoundCurve* curve : {frame, part, hole}) {
        curve->BuildAreaPath();
        doc.m_arrCurves.Add(curve);
    }
    doc.BuildDocContourTree(false, true, false);
    EXPECT_EQ(part->m_pParent, frame);
    EXPECT_EQ(hole->m_nDepth, 2);
    doc.BuildDocContourTree(true, true, false);
    EXPECT_EQ(part->m_pParent, nullptr);
    EXPECT_EQ(part->m_bOuter, 1);
    EXPECT_EQ(hole->m_pParent, part);
    EXPECT_EQ(hole->m_bOuter, 0);
    EXPECT_EQ(frame->m_nDepth, 0);
    EXPECT_TRUE(frame->m_aHoles.empty());
}

TEST_F(ContourTree, OrientationFollowsTheOutline) {
    CCompoundCurve* ccw = Square(10, 0);
    CCompoundCurve* cw = Own(MakeCurve({{0, 0}, {0, 10}, {10, 10}, {10, 0}}, true, 1));
    CCompoundCurve* open = Own(MakeCurve({{0, 0}, {0, 10}, {10, 10}}, false, 2));
    EXPECT_EQ(CRuviRIDoc::GetCurveOrientation(ccw), 1);
    EXPECT_EQ(CRuviRIDoc::GetCurveOrientation(cw), 0);
    EXPECT_EQ(CRuviRIDoc::GetCurveOrientation(open), 1);
}

// Two copies of a large circle: every point of one lies on the other's outline, so no point
// decides and every point is asked about; with a point test that walks the whole outline each
// time the tree took minutes. A smaller circle inside is found in both of them.
TEST_F(ContourTree, CopiesOfALargeCircleAreDecidedWithoutWalkingTheOutlinePerPoint) {
    constexpr int kPoints = 200000;
    auto circle = [&](double radius, int index) {
        CCompoundCurve* curve = MakeCurve({}, true, index);
        for (int i = 0; i <= kPoints; ++i) {
            const double angle = 2.0 * 3.141592653589793 * (i % kPoints) / kPoints;
            curve->m_aVertices.Add(new CDot(radius * std::cos(angle), radius * std::sin(angle), 0.0));
        }
        curve->GetBoundingRect(true);
        return Own(curve);
    };
    CCompoundCurve* first = circle(1000.0, 0);
    CCompoundCurve* copy = circle(1000.0, 1);
    CCompoundCurve* inner = circle(900.0, 2);
    for (bool quick : {true, false}) {
        SCOPED_TRACE(quick);
        m_doc.BuildContourTree({first, copy, inner}, false, quick, false);
        if (quick) {
            // Only points on the outline: neither copy is inside the other.
            EXPECT_EQ(first->m_nDepth, 0);
            EXPECT_EQ(copy->m_nDepth, 0);
            EXPECT_EQ(inner->m_nDepth, 2);
        } else {
            // Touching counts as inside: one copy holds the other.
            EXPECT_EQ(first->m_nDepth + copy->m_nDepth, 1);
            EXPECT_EQ(inner->m_nDepth, 2);
        }
    }
}

}  // namespace

// A large drawing: every cell of a grid holds a part with a hole and an island in it, all
// inside one sheet outline, the curves in scattered order. Each curve must find every box
// that holds it, however far apart the two are in the list; a curve sharing an edge with its
// container (the island touching its hole) must still be found.
TEST_F(ContourTree, LargeGridFindsEveryContainer) {
    constexpr int kCells = 40;
    std::vector<CCompoundCurve*> curves;
    CCompoundCurve* sheet = Own(MakeRectangle(-1, -1, kCells * 10 + 1, kCells * 10 + 1, 0));
    std::vector<CCompoundCurve*> parts, holes, islands;
    int index = 1;
    for (int row = 0; row < kCells; ++row) {
        for (int col = 0; col < kCells; ++col) {
            const double x = col * 10.0;
            const double y = row * 10.0;
            parts.push_back(Own(MakeRectangle(x, y, x + 8, y + 8, index++)));
            holes.push_back(Own(MakeRectangle(x + 2, y + 2, x + 6, y + 6, index++)));
            islands.push_back(Own(MakeRectangle(x + 2, y + 3, x + 4, y + 5, index++)));
        }
    }
    // Scattered: islands first, then the sheet, parts and holes interleaved from both ends.
    curves = islands;
    curves.push_back(sheet);
    for (size_t k = 0; k < parts.size(); ++k) {
        curves.push_back(parts[parts.size() - 1 - k]);
        curves.push_back(holes[k]);
    }
    // With the tolerance too: its grown boxes hand over more candidates, which the all-points test
    // turns down, so every depth stays.
    for (const bool tolerant : {false, true}) {
        SCOPED_TRACE(tolerant ? "tolerant" : "exact boxes");
        m_doc.BuildContourTree(curves, false, false, tolerant);
        EXPECT_EQ(sheet->m_nDepth, 0);
        for (size_t k = 0; k < parts.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(parts[k]->m_nDepth, 1);
            EXPECT_EQ(holes[k]->m_nDepth, 2);
            EXPECT_EQ(islands[k]->m_nDepth, 3);
            EXPECT_NE(islands[k]->m_pParent, nullptr);
            if (testing::Test::HasFailure()) {
                break;
            }
        }
    }
}

// Curves whose points moved after their boxes were made: the tree makes every box again, in a
// short list taken on one thread and in a long one shared out among threads, so each inner square
// moved into its outer one is found there.
TEST_F(ContourTree, BoxesAreMadeAgainFromWherePointsAreNow) {
    for (int pairs : {2, 1100}) {
        SCOPED_TRACE(pairs);
        std::vector<CCompoundCurve*> curves;
        std::vector<CCompoundCurve*> inners;
        for (int k = 0; k < pairs; ++k) {
            const double x = k * 20.0;
            curves.push_back(Own(MakeRectangle(x, 0, x + 10, 10, 2 * k)));
            // Made far below, its box kept there, then its points (and outline) moved into the outer
            // square.
            CCompoundCurve* inner = Own(MakeRectangle(x + 2, -1000, x + 8, -994, 2 * k + 1));
            for (INT_PTR i = 0; i < inner->m_aVertices.GetSize(); ++i) {
                inner->m_aVertices[i]->m_dY += 1002.0;
            }
            inner->BuildAreaPath();
            curves.push_back(inner);
            inners.push_back(inner);
        }
        m_doc.BuildContourTree(curves, false, false, false);
        for (int k = 0; k < pairs; ++k) {
            SCOPED_TRACE(k);
            EXPECT_DOUBLE_EQ(inners[k]->m_box.m_dMinY, 2.0);
            EXPECT_EQ(inners[k]->m_nDepth, 1);
            EXPECT_EQ(inners[k]->m_pParent, curves[2 * k]);
            if (testing::Test::HasFailure()) {
                break;
            }
        }
    }
}
