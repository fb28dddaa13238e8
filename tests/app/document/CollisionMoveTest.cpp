#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "app/document/BasicViewLink.h"
#include "app/document/CollisionMove.h"
#include "app/document/RuviRIDoc.h"
#include "base/Log.h"
#include "collide/aabb/box_helper.h"
#include "geometry/entities/Line.h"
#include "machine/card/NewMotionCard.h"
#include "tests/app/AppTestSupport.h"

using app_test::MakeRectangle;

namespace {

// A document on a 2000 x 1500 mm table with the collision check on and a gap of 5 mm.
class CollisionMoveTest : public ::testing::Test {
public:
    CollisionMoveTest() : m_view([] { return CSize(1000, 1000); }) {
        m_card.m_Para.m_dTableSizeX = 2000.0;
        m_card.m_Para.m_dTableSizeY = 1500.0;
        m_card.m_Para.m_bCollisionCheck = 1;
        m_card.m_Para.m_dGapBetween = 5.0;
        g_pMotionCard = &m_card;
        m_doc.SetCard(&m_card);
        m_doc.AddView(&m_view);
        m_page = new CCurveGroup;
        m_doc.m_arrPages.push_back(m_page);
        m_doc.m_pCurPage = m_page;
        // The move widens every box and tests diagonals only with both components set: a broken
        // precondition of the box tests is a fault here, even in a release build.
        m_previousHandler = aabb::set_precondition_handler(
            [](const char* message) { ADD_FAILURE() << "box test precondition: " << message; });
    }
    ~CollisionMoveTest() override {
        aabb::set_precondition_handler(m_previousHandler);
        g_pMotionCard = nullptr;
    }

    // A closed compound curve of the document through the corners, built from line segments.
    CCompoundCurve* Polygon(const std::vector<std::pair<double, double>>& corners) {
        std::vector<CEntity*> segments;
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const auto& [x1, y1] = corners[i];
            const auto& [x2, y2] = corners[(i + 1) % corners.size()];
            segments.push_back(new CLine(x1, y1, x2, y2));
        }
        CCompoundCurve* curve = m_doc.AddCompoundCurve(segments, 0, 0.0, false, 0.0);
        EXPECT_NE(curve, nullptr);
        return curve;
    }
    CCompoundCurve* Square(double minX, double minY, double size) {
        return Polygon({{minX, minY}, {minX + size, minY}, {minX + size, minY + size}, {minX, minY + size}});
    }

    // The drag's end as the document and the view call it.
    void Drag(const std::vector<CCompoundCurve*>& moving, const std::vector<CCompoundCurve*>& obstacles,
              double dx, double dy, int mode = 0) {
        CCompoundCurveArray movingList;
        CCompoundCurveArray obstacleList;
        for (CCompoundCurve* curve : moving) {
            movingList.Add(curve);
        }
        for (CCompoundCurve* curve : obstacles) {
            obstacleList.Add(curve);
        }
        CCollisionMove& move = m_doc.m_collision;
        move.SetObstacles(obstacleList);
        EXPECT_EQ(move.SetMovingCurves(movingList), static_cast<int>(moving.size()));
        move.SetDelta(dx, dy);
        move.ExtendToTableEdge();
        move.Execute(mode);
        EXPECT_EQ(move.m_arrMovingCurves.GetSize(), 0);
        EXPECT_EQ(move.m_arrObstacles.GetSize(), 0);
    }

    // The smallest x of the curve's vertices: its outline, not its box.
    static double OutlineMinX(const CCompoundCurve* curve) {
        double x = std::numeric_limits<double>::max();
        for (INT_PTR i = 0; i < curve->m_aVertices.GetSize(); ++i) {
            x = std::min(x, curve->m_aVertices[i]->m_dX);
        }
        return x;
    }
    static double OutlineMaxX(const CCompoundCurve* curve) {
        double x = std::numeric_limits<double>::lowest();
        for (INT_PTR i = 0; i < curve->m_aVertices.GetSize(); ++i) {
            x = std::max(x, curve->m_aVertices[i]->m_dX);
        }
        return x;
    }
    static CBox3D Box(CCompoundCurve* curve) { return curve->GetBoundingRect(false); }

    CNewMotionCard m_card;
    CRuviRIDoc m_doc;
    CBasicViewLink m_view;
    CCurveGroup* m_page = nullptr;
    aabb::precondition_handler m_previousHandler = nullptr;
};

}  // namespace

TEST_F(CollisionMoveTest, CheckOffMovesByTheDragAndUndoesInOneStep) {
    m_card.m_Para.m_bCollisionCheck = 0;
    CCompoundCurve* square = Square(100, 100, 50);
    Square(160, 110, 20);  // in the way, but the check is off: no obstacles
    m_doc.m_rcSelection = Box(square);
    Drag({square}, {}, 30, 7);
    EXPECT_DOUBLE_EQ(Box(square).m_dMinX, 130.0);
    EXPECT_DOUBLE_EQ(Box(square).m_dMinY, 107.0);
    EXPECT_DOUBLE_EQ(m_doc.m_rcSelection.m_dMinX, 130.0);
    EXPECT_DOUBLE_EQ(m_doc.m_rcSelection.m_dMaxY, 157.0);
    ASSERT_EQ(m_doc.m_UndoStack.GetUndoCount(), 1);
    m_doc.OnUndo();
    EXPECT_DOUBLE_EQ(Box(square).m_dMinX, 100.0);
    EXPECT_DOUBLE_EQ(Box(square).m_dMinY, 100.0);
}

TEST_F(CollisionMoveTest, DiagonalDragWithNothingInTheWayEndsAtTheFirstTableEdge) {
    struct Case {
        double dx, dy;
        double expectMinX, expectMinY;
    };
    // Box [100,150] x [100,150]: 1850 mm of room to the right, 1350 up, 100 left and down.
    const Case cases[] = {
        {10, 5, 1950, 1025},  // the right edge comes first
        {5, 10, 775, 1450},   // the top edge comes first
        {-10, -5, 0, 50},     // the left edge
        {10, -10, 200, 0},    // the bottom edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + ", " + std::to_string(c.dy));
        CCompoundCurve* square = Square(100, 100, 50);
        CCompoundCurve* far = Square(1800, 50, 10);  // an obstacle off the path
        Drag({square}, {far}, c.dx, c.dy);
        EXPECT_NEAR(Box(square).m_dMinX, c.expectMinX, 1e-9);
        EXPECT_NEAR(Box(square).m_dMinY, c.expectMinY, 1e-9);
    }
}

TEST_F(CollisionMoveTest, HorizontalDragStopsOneGapBeforeTheOutlineAhead) {
    // The obstacle's outline starts 150 mm to the right of the square; the widened boxes meet
    // after 147.5 mm of drag.
    for (double drag : {148.0, 150.0, 400.0, 1e12}) {
        SCOPED_TRACE(drag);
        CCompoundCurve* square = Square(100, 100, 50);
        CCompoundCurve* ahead = Polygon({{300, 90}, {350, 90}, {350, 160}, {300, 160}});
        m_doc.m_rcSelection = Box(square);
        Drag({square}, {ahead}, drag, 0);
        EXPECT_NEAR(OutlineMaxX(square), OutlineMinX(ahead) - 5.0, 0.01);
        EXPECT_NEAR(Box(square).m_dMinY, 100.0, 1e-9);
        EXPECT_NEAR(m_doc.m_rcSelection.m_dMinX, 245.0, 0.01);  // shifted by the performed move
        m_doc.DeleteContents();
        m_page = new CCurveGroup;
        m_doc.m_arrPages.push_back(m_page);
        m_doc.m_pCurPage = m_page;
    }
}

TEST_F(CollisionMoveTest, DragLeftAndDownStopBeforeTheOutline) {
    CCompoundCurve* square = Square(500, 500, 50);
    CCompoundCurve* left = Square(300, 510, 30);  // outline 170 mm to the left
    Drag({square}, {left}, -400, 0);
    EXPECT_NEAR(OutlineMinX(square), 330.0 + 5.0, 0.01);
    CCompoundCurve* below = Square(330, 200, 50);  // 300 mm below the moved square
    Drag({square}, {left, below}, 0, -1000);
    EXPECT_NEAR(Box(square).m_dMinY, 250.0 + 5.0, 0.01);
    EXPECT_NEAR(Box(square).m_dMinX, 335.0, 0.01);
}

TEST_F(CollisionMoveTest, GroupStopsWhereItsFirstCurveMeetsAnObstacle) {
    // Two curves moved together: the front one meets the obstacle after 50 mm, the one behind it
    // would have 150 mm; a third beside the path, far from everything, does not count.
    CCompoundCurve* back = Square(100, 100, 50);
    CCompoundCurve* front = Square(200, 110, 30);
    CCompoundCurve* aside = Square(100, 600, 50);
    CCompoundCurve* ahead = Square(280, 90, 80);
    CCompoundCurve* beyond = Square(900, 600, 50);  // in the third's path, but its box is not reached
    Drag({back, front, aside}, {ahead, beyond}, 300, 0);
    EXPECT_NEAR(OutlineMaxX(front), 275.0, 0.01);
    EXPECT_NEAR(Box(back).m_dMinX, 145.0, 0.01);
    EXPECT_NEAR(Box(aside).m_dMinX, 145.0, 0.01);
}

TEST_F(CollisionMoveTest, DragWhoseSweptBoxStaysClearMovesByTheDrag) {
    CCompoundCurve* square = Square(100, 100, 50);
    CCompoundCurve* ahead = Square(300, 90, 60);
    CCompoundCurve* above = Square(100, 300, 50);
    Drag({square}, {ahead, above}, 100, 0);
    EXPECT_DOUBLE_EQ(Box(square).m_dMinX, 200.0);
    // Box overlap alone does not stop a move: the L's box covers the square's path, its outline
    // leaves the notch open, so the square slides into the notch up to the outline.
    CCompoundCurve* mover = Square(1000, 1000, 10);
    CCompoundCurve* ell =
        Polygon({{960, 980}, {1008, 980}, {1008, 995}, {980, 995}, {980, 1030}, {960, 1030}});
    Drag({mover}, {ell}, -5, 0);
    EXPECT_NEAR(OutlineMinX(mover), 980.0 + 5.0, 0.01);
}

TEST_F(CollisionMoveTest, CurveCloserThanTheGapMovesBackByTheDifference) {
    struct Case {
        double start;  // the obstacle's left edge; the square's right edge is at 150
        double drag;
    };
    for (const Case& c : {Case{153, 10}, Case{152, 1}, Case{151, 20}}) {
        SCOPED_TRACE(c.start);
        CCompoundCurve* square = Square(100, 100, 50);
        CCompoundCurve* ahead = Square(c.start, 100, 50);
        Drag({square}, {ahead}, c.drag, 0);
        EXPECT_NEAR(OutlineMaxX(square), c.start - 5.0, 0.01);
    }
}

TEST_F(CollisionMoveTest, EnclosedCurvesNeitherStopTheMoveNorAreTested) {
    CCompoundCurve* frame = Polygon({{100, 100}, {200, 100}, {200, 200}, {100, 200}});
    CCompoundCurve* hole = Square(120, 120, 20);
    hole->m_pParent = frame;
    CCompoundCurve* outer = Square(600, 0, 400);
    CCompoundCurve* island = Square(260, 120, 20);  // in the way, but enclosed by another curve
    island->m_pParent = outer;
    Drag({frame, hole}, {island}, 100, 0);
    EXPECT_DOUBLE_EQ(Box(frame).m_dMinX, 200.0);
    EXPECT_DOUBLE_EQ(Box(hole).m_dMinX, 220.0);
    // The moving hole is not tested on its own: only the frame's outline stops at the obstacle.
    CCompoundCurve* wall = Polygon({{400, 50}, {420, 50}, {420, 250}, {400, 250}});
    Drag({frame, hole}, {wall}, 300, 0);
    EXPECT_NEAR(OutlineMaxX(frame), 395.0, 0.01);
    EXPECT_NEAR(Box(hole).m_dMinX, 315.0, 0.01);
}

TEST_F(CollisionMoveTest, GapBelowOneMillimetreActsAsOne) {
    m_card.m_Para.m_dGapBetween = 0.3;
    CCompoundCurve* square = Square(100, 100, 50);
    CCompoundCurve* ahead = Square(300, 100, 50);
    CCompoundCurveArray obstacles;
    obstacles.Add(ahead);
    m_doc.m_collision.SetObstacles(obstacles);
    EXPECT_DOUBLE_EQ(m_doc.m_collision.m_dGap, 1.0);
    Drag({square}, {ahead}, 200, 0);
    EXPECT_NEAR(OutlineMaxX(square), 299.0, 0.01);
    m_card.m_Para.m_dGapBetween = std::numeric_limits<double>::quiet_NaN();
    m_doc.m_collision.SetObstacles(obstacles);
    EXPECT_DOUBLE_EQ(m_doc.m_collision.m_dGap, 1.0);
    m_doc.m_collision.Clear();
}

TEST_F(CollisionMoveTest, CurvesAtTheTableEdgeAreNotPushedBackwards) {
    struct Case {
        double minX, minY, dx, dy;
    };
    // At the right edge, beyond the top edge, at the left edge: the drag stays as it is.
    for (const Case& c : {Case{1950, 100, 10, 5}, Case{100, 1460, 10, 5}, Case{0, 100, -10, 5}}) {
        SCOPED_TRACE(c.minX);
        CCompoundCurve* square = Square(c.minX, c.minY, 50);
        Drag({square}, {}, c.dx, c.dy);
        EXPECT_NEAR(Box(square).m_dMinX, c.minX + c.dx, 1e-9);
        EXPECT_NEAR(Box(square).m_dMinY, c.minY + c.dy, 1e-9);
    }
}

TEST_F(CollisionMoveTest, ModeOneCancelsAMoveThatWouldOverlap) {
    CCompoundCurve* square = Square(100, 100, 50);
    CCompoundCurve* ahead = Square(300, 100, 50);
    Drag({square}, {ahead}, 200, 0, 1);
    EXPECT_DOUBLE_EQ(Box(square).m_dMinX, 100.0);
    Drag({square}, {ahead}, 20, 0, 1);
    EXPECT_DOUBLE_EQ(Box(square).m_dMinX, 120.0);
    // Here enclosed curves count too.
    CCompoundCurve* island = Square(200, 100, 20);
    island->m_pParent = ahead;
    Drag({square}, {island}, 50, 0, 1);
    EXPECT_DOUBLE_EQ(Box(square).m_dMinX, 120.0);
}

TEST_F(CollisionMoveTest, ListExtentsAreTheUnionOfTheCurvesBoxes) {
    CCompoundCurveArray list;
    CBox3D empty = m_doc.GetListExtents(list);
    EXPECT_DOUBLE_EQ(empty.m_dMinX, 0.0);
    EXPECT_DOUBLE_EQ(empty.m_dMaxY, 0.0);
    list.Add(Square(100, 200, 10));
    list.Add(Square(-5, 300, 20));
    list.Add(nullptr);
    const CBox3D box = m_doc.GetListExtents(list);
    EXPECT_DOUBLE_EQ(box.m_dMinX, -5.0);
    EXPECT_DOUBLE_EQ(box.m_dMaxX, 110.0);
    EXPECT_DOUBLE_EQ(box.m_dMinY, 200.0);
    EXPECT_DOUBLE_EQ(box.m_dMaxY, 320.0);
    EXPECT_DOUBLE_EQ(box.m_dMaxZ, 0.0);
}

TEST_F(CollisionMoveTest, BadInputNeverCrashes) {
    // Empty lists: nothing moves, nothing is recorded.
    Drag({}, {}, 10, 10);
    EXPECT_EQ(m_doc.m_UndoStack.GetUndoCount(), 0);

    // Curves without segments or vertices, and a curve of no size, as movers and as obstacles.
    auto* bare = new CCompoundCurve;
    m_doc.m_arrCurves.Add(bare);
    CCompoundCurve* point = app_test::MakeCurve({{400, 100}, {400, 100}});
    m_doc.m_arrCurves.Add(point);
    CCompoundCurve* square = Square(100, 100, 50);
    Drag({bare, point}, {square}, 10, 0);
    Drag({square}, {bare, point}, 400, 0);
    EXPECT_GT(Box(square).m_dMinX, 100.0);

    // Extents that are not numbers are skipped and logged.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    CCompoundCurve* broken = MakeRectangle(600, 100, 700, 150);
    broken->m_box.m_dMinX = nan;  // the cached extents, as a broken import might leave them
    m_doc.m_arrCurves.Add(broken);
    CCompoundCurve* mover = Square(100, 400, 50);
    Drag({mover}, {broken}, 100, 0);
    EXPECT_DOUBLE_EQ(Box(mover).m_dMinX, 200.0);
    Drag({broken, mover}, {square}, 50, 0);
    EXPECT_DOUBLE_EQ(Box(mover).m_dMinX, 250.0);
    std::ifstream log(ruviri::LogFilePath());
    const std::string text{std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
    EXPECT_NE(text.find("without finite extents skipped"), std::string::npos);

    // A displacement that is not a number is not performed.
    Drag({mover}, {square}, nan, 5);
    EXPECT_DOUBLE_EQ(Box(mover).m_dMinX, 250.0);
    // A huge diagonal one ends at the table edge.
    Drag({mover}, {}, 1e12, 1e12);
    EXPECT_NEAR(Box(mover).m_dMaxY, 1500.0, 1e-6);
    // And with the check off it is performed as given, without a crash.
    m_card.m_Para.m_bCollisionCheck = 0;
    Drag({mover}, {}, 1e12, 0);
    EXPECT_GT(Box(mover).m_dMinX, 1e11);
}

// A job of 10,000 obstacles and 50 moving curves ends its drag within 100 ms (the operator's drag
// must not stall); the sanitizers slow everything down several times.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr long long kDragTimeLimitMs = 1000;
#else
constexpr long long kDragTimeLimitMs = 100;
#endif
TEST_F(CollisionMoveTest, LargeJobEndsItsDragQuickly) {
    std::vector<CCompoundCurve*> obstacles;
    for (int row = 0; row < 50; ++row) {
        for (int column = 0; column < 200; ++column) {
            CCompoundCurve* curve =
                MakeRectangle(column * 10.0, 600 + row * 10.0, column * 10.0 + 5, 605 + row * 10.0);
            curve->BuildAreaPath();
            m_doc.m_arrCurves.Add(curve);
            obstacles.push_back(curve);
        }
    }
    std::vector<CCompoundCurve*> moving;
    for (int i = 0; i < 50; ++i) {
        CCompoundCurve* curve = MakeRectangle(i * 30.0 + 1, 100, i * 30.0 + 9, 108);
        curve->BuildAreaPath();
        m_doc.m_arrCurves.Add(curve);
        moving.push_back(curve);
    }
    const auto start = std::chrono::steady_clock::now();
    Drag(moving, obstacles, 0, 1000);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    RecordProperty("drag_ms", static_cast<int>(milliseconds));
    EXPECT_LT(milliseconds, kDragTimeLimitMs);
    // The squares stop one gap below the first row of obstacles.
    EXPECT_NEAR(Box(moving[0]).m_dMaxY, 595.0, 0.01);
}
