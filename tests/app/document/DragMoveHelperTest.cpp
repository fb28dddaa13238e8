// The drag-move helper: a drag stops the clearance short of the other outlines in its way, keeps
// its direction, leaves a zero offset alone and is one undoable move.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/document/RuviRIDoc.h"
#include "machine/card/NewMotionCard.h"
#include "tests/app/AppTestSupport.h"

using app_test::MakeRectangle;

namespace {

// Each test runs with a card of a 2000 x 1500 mm table behind g_pMotionCard. The destructor body
// clears that pointer before the members go, so no later test finds a card that has been
// destroyed.
class DragMoveHelperTest : public ::testing::Test {
protected:
    DragMoveHelperTest() {
        m_card.m_Para.m_dTableSizeX = 2000.0;
        m_card.m_Para.m_dTableSizeY = 1500.0;
        g_pMotionCard = &m_card;
    }
    ~DragMoveHelperTest() override { g_pMotionCard = nullptr; }

    // The area path is built before the curve goes to the document, and the index AppendCurve
    // returns is stored in the curve. The test keeps a plain pointer and never deletes it.
    CCompoundCurve* Add(double minX, double minY, double maxX, double maxY) {
        CCompoundCurve* curve = MakeRectangle(minX, minY, maxX, maxY);
        curve->BuildAreaPath();
        curve->m_iIndex = m_doc.AppendCurve(curve);
        return curve;
    }

    CDragMoveHelper& Helper() { return m_doc.m_DragMove; }

    CNewMotionCard m_card;
    CRuviRIDoc m_doc;
};

TEST_F(DragMoveHelperTest, ADragStopsTheClearanceShortOfAnotherOutline) {
    struct Case {
        const char* name;
        double moverMinX, moverMinY;  // a 10 x 10 square
        double otherMinX, otherMinY, otherMaxX, otherMaxY;
        double dx, dy;
        double travel;  // along the drag to the contact, mm; 0: the drag is not shortened
    };
    // The drag (40, 20) needs 20 mm in x to bring the right edge from 10 to 30 and covers 10 mm in
    // y meanwhile, so the length is the root of 400 + 100, about 22.36.
    const double kDiagonal = 10.0 * std::sqrt(5.0);  // (2, 1) until the right edge meets x = 30
    // The rows with travel 0 go the full length, each for its own reason: 12 mm end before 20 - 5
    // = 15, the outline beside the path starts 10 mm above the mover's top, and the one behind is
    // never approached.
    const Case cases[] = {
        {"right, near the table's edge", 0, 0, 30, 0, 40, 10, 50, 0, 20.0},
        {"left, far from the origin", 1500, 700, 1400, 690, 1450, 720, -200, 0, 50.0},
        {"down", 100, 500, 90, 300, 130, 320, 0, -300, 180.0},
        {"slanted onto a face", 0, 0, 30, 5, 40, 45, 40, 20, kDiagonal},
        {"shorter than the room", 0, 0, 30, 0, 40, 10, 12, 0, 0.0},
        {"the other lies beside the path", 0, 0, 30, 20, 40, 30, 50, 0, 0.0},
        {"the other lies behind", 100, 0, 30, 0, 40, 10, 50, 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc.DeleteContents();
        CCompoundCurve* mover = Add(c.moverMinX, c.moverMinY, c.moverMinX + 10, c.moverMinY + 10);
        CCompoundCurve* other = Add(c.otherMinX, c.otherMinY, c.otherMaxX, c.otherMaxY);
        Helper().m_vecDragged = {mover};
        Helper().m_vecOthers = {mover, other};  // a list that also names the dragged one
        Helper().m_dClearance = 5.0;
        Helper().SetOffset(c.dx, c.dy);
        Helper().Apply(0);
        const double length = std::hypot(c.dx, c.dy);
        // The clearance comes off the path, not off the gap at right angles to the face: the
        // slanted drag ends after 22.36 - 5 = 17.36 mm, which leaves about 4.47 mm in x.
        const double expected = c.travel > 0.0 ? c.travel - 5.0 : length;
        const CBox3D box = mover->GetBoundingRect(true);
        EXPECT_NEAR(box.m_dMinX, c.moverMinX + c.dx / length * expected, 1e-3);
        EXPECT_NEAR(box.m_dMinY, c.moverMinY + c.dy / length * expected, 1e-3);
        // Apply empties both lists, so the next drag starts without pointers from this one.
        EXPECT_EQ(Helper().GetCount(), 0);
        EXPECT_TRUE(Helper().m_vecOthers.empty());
    }
}

// The gap is 2 mm, so travel less clearance would be 2 - 5 = -3 and would push the mover
// backwards; the result has to be held at 0.
TEST_F(DragMoveHelperTest, AnOutlineAlreadyInsideTheClearanceStopsTheDragWhereItStarts) {
    CCompoundCurve* mover = Add(0, 0, 10, 10);
    CCompoundCurve* other = Add(12, 0, 20, 10);
    Helper().m_vecDragged = {mover};
    Helper().m_vecOthers = {other};
    Helper().m_dClearance = 5.0;
    Helper().SetOffset(30, 0);
    Helper().Apply(0);
    // No turning round: the move is cut to nothing.
    EXPECT_NEAR(mover->GetBoundingRect(true).m_dMinX, 0.0, 1e-9);
}

// The two squares overlap by 5 mm, yet without a direction to drag in the clearance must not push
// them apart.
TEST_F(DragMoveHelperTest, AZeroOffsetIsLeftAloneAndStillOneCommand) {
    CCompoundCurve* mover = Add(0, 0, 10, 10);
    CCompoundCurve* overlapping = Add(5, 5, 15, 15);
    Helper().m_vecDragged = {mover};
    Helper().m_vecOthers = {overlapping};
    Helper().m_dClearance = 5.0;
    Helper().SetOffset(0, 0);
    Helper().Apply(0);
    EXPECT_DOUBLE_EQ(Helper().m_dOffsetX, 0.0);
    EXPECT_DOUBLE_EQ(Helper().m_dOffsetY, 0.0);
    EXPECT_NEAR(mover->GetBoundingRect(true).m_dMinX, 0.0, 1e-9);
    EXPECT_NEAR(overlapping->GetBoundingRect(true).m_dMinX, 5.0, 1e-9);
    EXPECT_EQ(m_doc.m_UndoStack.GetUndoCount(), 1);
}

// Only x is NaN, but the valid 3 in y is dropped with it, so the curve does not move by half an
// offset.
TEST_F(DragMoveHelperTest, AnOffsetThatIsNoNumberMovesNothing) {
    CCompoundCurve* mover = Add(0, 0, 10, 10);
    Helper().m_vecDragged = {mover};
    Helper().SetOffset(std::nan(""), 3);
    Helper().Apply(0);
    const CBox3D box = mover->GetBoundingRect(true);
    EXPECT_DOUBLE_EQ(box.m_dMinX, 0.0);
    EXPECT_DOUBLE_EQ(box.m_dMinY, 0.0);
}

TEST_F(DragMoveHelperTest, TheShortenedDragIsUndoneAsOneMove) {
    CCompoundCurve* a = Add(0, 0, 10, 10);
    CCompoundCurve* b = Add(0, 20, 10, 30);  // dragged along with a, clear of the other
    CCompoundCurve* other = Add(40, -5, 60, 15);
    // The box around a and b before the drag, given as minimum and maximum for each axis in turn.
    // Apply has to carry it along with the curves, from 0 to 28.
    m_doc.m_rcSelection.Set(0, 10, 0, 30, 0, 0);
    Helper().m_vecDragged = {a, b};
    Helper().m_vecOthers = {other};
    Helper().m_dClearance = 2.0;
    Helper().SetOffset(100, 0);
    Helper().Apply(0);
    // a meets the other after 30 mm; both keep the one offset.
    EXPECT_NEAR(a->GetBoundingRect(true).m_dMinX, 28.0, 1e-3);
    EXPECT_NEAR(b->GetBoundingRect(true).m_dMinX, 28.0, 1e-3);
    EXPECT_NEAR(m_doc.m_rcSelection.m_dMinX, 28.0, 1e-3);
    ASSERT_EQ(m_doc.m_UndoStack.GetUndoCount(), 1);
    m_doc.OnUndo();
    EXPECT_NEAR(a->GetBoundingRect(true).m_dMinX, 0.0, 1e-6);
    EXPECT_NEAR(b->GetBoundingRect(true).m_dMinX, 0.0, 1e-6);
    EXPECT_NEAR(other->GetBoundingRect(true).m_dMinX, 40.0, 1e-9);
    m_doc.OnRedo();
    EXPECT_NEAR(a->GetBoundingRect(true).m_dMinX, 28.0, 1e-3);
}

// FinishDragMove works from the drag start and the release point, 85 - 5 = 80 in x. The curve
// already stands at x = 80, past the other, so the room has to be measured from where the drag
// began: 50 - 10 - 4 = 36.
TEST_F(DragMoveHelperTest, TheEndOfADraggedMoveStopsShortOfTheOthers) {
    CCompoundCurve* mover = Add(0, 0, 10, 10);
    CCompoundCurve* other = Add(50, 0, 60, 10);
    m_doc.m_arrSelObjects.Add(mover);
    Helper().m_vecDragged = {mover};
    Helper().m_vecOthers = {other};
    Helper().m_dClearance = 4.0;
    // The view moved the curve along with the mouse to the release point.
    mover->Move(80.0, 0.0, 0.0);
    m_doc.m_ptDragStart.SetXYZ(5, 5, 0);
    m_doc.m_dOpArg1 = 85.0;
    m_doc.m_dOpArg2 = 5.0;
    EXPECT_EQ(m_doc.FinishDragMove(), 1);
    EXPECT_NEAR(mover->GetBoundingRect(true).m_dMinX, 36.0, 1e-3);
    EXPECT_EQ(g_bDocOpIdle, 1);
}

}  // namespace
