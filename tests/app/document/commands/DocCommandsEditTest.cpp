// Alignment, mirror, grade, the G-code path move, and the curve edits without undo: offset,
// clear infill, rough, part names and extend length.
#include <gtest/gtest.h>

#include <string>

#include "app/document/GCodePanelPath.h"
#include "app/operator/ExtendLengthPrompt.h"
#include "machine/parameters/GlobalFunctions.h"
#include "tests/app/DocCommandTestSupport.h"

using app_test::DocCommandTest;
using app_test::MakeCurve;
using app_test::MakeRectangle;
using app_test::PromptScript;
using app_test::Typed;
using app_test::VerticesOf;

namespace {

using DocEditCommandsTest = DocCommandTest;

// Runs edit commands by direct calls on the document or by command number through Run, then
// compares boxes, vertices and flags with worked coordinates. A Snapshot taken beforehand shows
// that undo, command 33109, or a refused command leaves the drawing as it was. Dialogs are
// answered by a PromptScript or an ExtendRunner, which has to exist before Run is called. The
// display unit, the G-code path and the last extend values are globals, so tests that change them
// put them back.
CBox3D BoxOf(CCompoundCurve* curve) {
    return curve->GetBoundingRect(true);
}

// --- Alignment -------------------------------------------------------------------------------

// Three squares: A (0,0)-(10,10), B (20,5)-(40,25), C (50,-10)-(55,-5). A is the reference.
TEST_F(DocEditCommandsTest, AlignmentMovesEveryCurveToTheFirst) {
    struct Case {
        const char* name;
        // A pointer to the document's member function, so one loop body serves all seven
        // alignments.
        void (CRuviRIDoc::*op)();
        double bx, by, cx, cy;  // expected lower-left corners of B and C
    };
    // For "top", A ends at y = 10 and B at 25, so B shifts by -15 and its lower edge goes from 5
    // to -10; C shifts by +15, from -10 to 5. For "centre y", A's centre is 5 and C's is -7.5, so
    // C shifts by 12.5 to 2.5.
    const Case cases[] = {
        {"top", &CRuviRIDoc::AlignTop, 20, -10, 50, 5},
        {"bottom", &CRuviRIDoc::AlignBottom, 20, 0, 50, 0},
        {"left", &CRuviRIDoc::AlignLeft, 0, 5, 0, -10},
        {"right", &CRuviRIDoc::AlignRight, -10, 5, 5, -10},
        {"centre y", &CRuviRIDoc::CenterVertically, 20, -5, 50, 2.5},
        {"centre x", &CRuviRIDoc::CenterHorizontally, -5, 5, 2.5, -10},
        {"centres", &CRuviRIDoc::CenterBoth, -5, -5, 2.5, 2.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The curves are rebuilt for each case, so no pointer from an earlier pass is used after
        // this.
        m_doc.DeleteContents();
        CCompoundCurve* a = Add(MakeRectangle(0, 0, 10, 10));
        CCompoundCurve* b = Add(MakeRectangle(20, 5, 40, 25));
        CCompoundCurve* cc = Add(MakeRectangle(50, -10, 55, -5));
        SelectAllCurves();
        const std::string before = Snapshot();
        (m_doc.*c.op)();
        // The first vertex still at the origin shows that the reference did not move.
        EXPECT_EQ(VerticesOf(a).front(), std::make_pair(0.0, 0.0));
        EXPECT_DOUBLE_EQ(BoxOf(b).m_dMinX, c.bx);
        EXPECT_DOUBLE_EQ(BoxOf(b).m_dMinY, c.by);
        EXPECT_DOUBLE_EQ(BoxOf(cc).m_dMinX, c.cx);
        EXPECT_DOUBLE_EQ(BoxOf(cc).m_dMinY, c.cy);
        // The group box moves with the curve.
        EXPECT_DOUBLE_EQ(b->m_boxOriginal.m_dMinX, c.bx);
        // Both moves sit in one undo record, so the single undo below must restore B and C
        // together.
        EXPECT_EQ(m_doc.m_UndoStack.GetUndoCount(), 1);
        Run(33109);
        EXPECT_EQ(Snapshot(), before);
        EXPECT_DOUBLE_EQ(BoxOf(b).m_dMinX, 20.0);
        EXPECT_DOUBLE_EQ(BoxOf(cc).m_dMinY, -10.0);
    }
}

TEST_F(DocEditCommandsTest, AlignmentWithOneCurveRecordsNothing) {
    Add(MakeRectangle(0, 0, 10, 10));
    Add(MakeRectangle(20, 5, 40, 25));
    // With the line, two entities are selected but only one is a curve. The line must not count as
    // a second one to align.
    AddLine(0, 50, 10, 60);
    SelectCurve(1);
    Select(ENTITY_LINE, 0);
    const std::string before = Snapshot();
    m_doc.AlignTop();
    EXPECT_EQ(Snapshot(), before);
    EXPECT_FALSE(m_doc.m_UndoStack.CanUndo());
}

// A deleted first curve is no reference and stays put; the reference is in the command with a
// zero shift (moved by nothing, its chain version still advances).
TEST_F(DocEditCommandsTest, AlignmentSkipsADeletedReferenceAndKeepsTheReferenceInTheRecord) {
    // First in the selection and at y = 100: were it taken as the reference, the last square would
    // land at 100 instead of 0.
    CCompoundCurve* gone = Add(MakeRectangle(0, 100, 10, 110));
    gone->m_bUsed = 1;
    CCompoundCurve* reference = Add(MakeRectangle(0, 0, 10, 10));
    CCompoundCurve* other = Add(MakeRectangle(20, 5, 30, 15));
    SelectAllCurves();
    const unsigned int goneVersion = gone->m_nChainVersion;
    const unsigned int referenceVersion = reference->m_nChainVersion;
    m_doc.AlignBottom();
    EXPECT_DOUBLE_EQ(BoxOf(other).m_dMinY, 0.0);
    EXPECT_DOUBLE_EQ(BoxOf(gone).m_dMinY, 100.0);
    EXPECT_DOUBLE_EQ(BoxOf(reference).m_dMinY, 0.0);
    // An unchanged version shows that the deleted curve was skipped altogether, not moved by zero.
    EXPECT_EQ(gone->m_nChainVersion, goneVersion);
    EXPECT_GT(reference->m_nChainVersion, referenceVersion);
}

// Curves of a group move by their group box, so two curves of one group keep their places.
TEST_F(DocEditCommandsTest, GroupedCurvesMoveByTheirGroupBox) {
    Add(MakeRectangle(0, 0, 10, 10));
    CCompoundCurve* small = Add(MakeRectangle(30, 30, 35, 35));
    CCompoundCurve* large = Add(MakeRectangle(30, 40, 50, 60));
    for (CCompoundCurve* member : {small, large}) {
        // The arguments are min and max x, then min and max y, then z: the box around both
        // squares, 30 to 50 by 30 to 60.
        member->m_boxOriginal.Set(30, 50, 30, 60, 0, 0);
    }
    // Each member's lock list holds the other's index in the curve array: small is 1 and large is
    // 2.
    small->m_aiBoxLock.Add(2);
    large->m_aiBoxLock.Add(1);
    SelectAllCurves();
    // The group box starts at x = 30 and the reference at 0, so both members shift by -30 and the
    // large square ends at 50 - 30 = 20.
    m_doc.AlignLeft();
    EXPECT_DOUBLE_EQ(BoxOf(small).m_dMinX, 0.0);
    EXPECT_DOUBLE_EQ(BoxOf(large).m_dMinX, 0.0);
    EXPECT_DOUBLE_EQ(BoxOf(large).m_dMaxX, 20.0);
    Run(33109);
    EXPECT_DOUBLE_EQ(BoxOf(small).m_dMinX, 30.0);
    EXPECT_DOUBLE_EQ(BoxOf(large).m_dMinX, 30.0);
}

// Command 33148 is "top" as the operator sees it on the turned drawing.
TEST_F(DocEditCommandsTest, AlignTopCommandFollowsTheOriginCorner) {
    // With corner 1, the command aligns right edges: the moved square goes from 20..25 to 5..10 in
    // x and keeps its y. Corner 7, outside the four corners, acts as corner 0.
    struct Case {
        int corner;
        double minX, maxX, minY, maxY;  // the moved square's box
    };
    // The reference (0,0)-(10,10); the moved square (20,20)-(25,25).
    const Case cases[] = {
        {0, 20, 25, 5, 10},  // top
        {1, 5, 10, 20, 25},  // right
        {2, 20, 25, 0, 5},   // bottom
        {3, 0, 5, 20, 25},   // left
        {7, 20, 25, 5, 10},  // as 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.corner);
        m_doc.DeleteContents();
        // Set before Run, because the command picks its direction from this value.
        m_card.m_Para.m_bOriginPosition = c.corner;
        Add(MakeRectangle(0, 0, 10, 10));
        CCompoundCurve* moved = Add(MakeRectangle(20, 20, 25, 25));
        SelectAllCurves();
        Run(33148);
        const CBox3D box = BoxOf(moved);
        EXPECT_DOUBLE_EQ(box.m_dMinX, c.minX);
        EXPECT_DOUBLE_EQ(box.m_dMaxX, c.maxX);
        EXPECT_DOUBLE_EQ(box.m_dMinY, c.minY);
        EXPECT_DOUBLE_EQ(box.m_dMaxY, c.maxY);
    }
}

// --- Mirror ----------------------------------------------------------------------------------

TEST_F(DocEditCommandsTest, MirrorSwapsTwoSquaresAboutTheirCommonCentre) {
    CCompoundCurve* left = Add(MakeRectangle(0, 0, 10, 10));
    CCompoundCurve* right = Add(MakeRectangle(20, 0, 30, 10));
    SelectAllCurves();
    const std::string before = Snapshot();
    // Mode 0 mirrors in x about the centre of the common box, (0 + 30) / 2 = 15. Each x becomes 30
    // - x, so 0..10 turns into 20..30, and y is unchanged.
    m_doc.MirrorSelectedCurves(0);
    EXPECT_DOUBLE_EQ(BoxOf(left).m_dMinX, 20.0);
    EXPECT_DOUBLE_EQ(BoxOf(left).m_dMaxX, 30.0);
    EXPECT_DOUBLE_EQ(BoxOf(right).m_dMinX, 0.0);
    EXPECT_DOUBLE_EQ(BoxOf(right).m_dMaxX, 10.0);
    EXPECT_DOUBLE_EQ(BoxOf(left).m_dMinY, 0.0);
    EXPECT_EQ(m_view.GetStatusPaneText(1), GetLangText(699));
    Run(33109);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_DOUBLE_EQ(BoxOf(left).m_dMinX, 0.0);
    EXPECT_DOUBLE_EQ(BoxOf(right).m_dMinX, 20.0);
}

TEST_F(DocEditCommandsTest, MirrorThatChangesNothing) {
    struct Case {
        const char* name;
        int mode;
        int state;
        bool statusText;
    };
    const Case cases[] = {
        {"mode -1 shows only the text", -1, kEditStateNone, true},
        {"an interactive operation runs", 0, kEditStateMovingSelection, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc.DeleteContents();
        // Emptied for each case, since text left by an earlier pass would pass for the command's
        // own.
        m_view.SetStatusPaneText(1, "");
        // A running interaction stops the mirror before it even writes the status text, unlike
        // mode -1, which still writes it.
        m_view.SetInteractionState(c.state);
        CCompoundCurve* left = Add(MakeRectangle(0, 0, 10, 10));
        Add(MakeRectangle(20, 0, 30, 10));
        SelectAllCurves();
        m_doc.MirrorSelectedCurves(c.mode);
        EXPECT_DOUBLE_EQ(BoxOf(left).m_dMinX, 0.0);
        EXPECT_FALSE(m_doc.m_UndoStack.CanUndo());
        EXPECT_EQ(m_view.GetStatusPaneText(1).IsEmpty(), !c.statusText);
    }
    m_view.SetInteractionState(kEditStateNone);
}

// A deleted curve widens the box but stays where it is.
TEST_F(DocEditCommandsTest, MirrorCountsDeletedCurvesOnlyForTheBox) {
    CCompoundCurve* live = Add(MakeRectangle(0, 0, 10, 10));
    // Stretches the box to 0..40, so x becomes 40 - x and the live square lands at 30. Without it,
    // the live square would mirror about its own centre and stay at 0.
    Add(MakeRectangle(30, 0, 40, 10))->m_bUsed = 1;
    SelectAllCurves();
    m_doc.MirrorSelectedCurves(0);
    EXPECT_DOUBLE_EQ(BoxOf(live).m_dMinX, 30.0);
    // Had the deleted curve been mirrored too, it would start at 0.
    EXPECT_DOUBLE_EQ(BoxOf(m_doc.m_arrCurves[1]).m_dMinX, 30.0);
}

// --- Grade and the G-code path ---------------------------------------------------------------

TEST_F(DocEditCommandsTest, GradeReachesOnlyDivisionPieces) {
    CCompoundCurve* piece = Add(MakeRectangle(0, 0, 10, 10));
    // This flag, not the shape, is what lets a curve take a grade.
    piece->m_bRegion = 1;
    CCompoundCurve* plain = Add(MakeRectangle(20, 0, 30, 10));
    CCompoundCurve* deletedPiece = Add(MakeRectangle(40, 0, 50, 10));
    deletedPiece->m_bRegion = 1;
    deletedPiece->m_bUsed = 1;
    SelectAllCurves();
    AddLine(0, 50, 10, 50);
    Select(ENTITY_LINE, 0);
    Run(33326);  // "C"
    // The grade is stored as a zero-based index, so "C" is 2.
    EXPECT_EQ(piece->m_iRegion, 2);
    // An ungraded curve holds -1, since 0 is itself a grade.
    EXPECT_EQ(plain->m_iRegion, -1);
    // Unlike alignment and mirror, grading also reaches deleted curves.
    EXPECT_EQ(deletedPiece->m_iRegion, 2);
    // The result is the number of selected entities, three curves and a line, although only two
    // curves took the grade.
    EXPECT_EQ(m_doc.SetSelectedGrade(0), 4);
    EXPECT_EQ(piece->m_iRegion, 0);
    // Grades are set outside the undo stack, so an undo cannot bring the former grade back.
    EXPECT_FALSE(m_doc.m_UndoStack.CanUndo());
    m_doc.ClearSelection();
    Select(ENTITY_LINE, 0);
    // With only a line selected the result is 0, not 1: entities are counted only when a curve is
    // among them.
    EXPECT_EQ(m_doc.SetSelectedGrade(3), 0);
}

TEST_F(DocEditCommandsTest, GCodePathMovesItsLowerLeftCornerToThePoint) {
    LineSegment first(CPoint3D(10, 20, 1), CPoint3D(30, 20, 1), 0);
    LineSegment second(CPoint3D(30, 20, 1), CPoint3D(30, 60, -1), 1);
    // The path spans x 10..30 and y 20..60, given as centre (20, 40) and size 20 by 40. The panel
    // holds pointers to the two local segments.
    g_GCodePanelPath = GCodePanelPath{{&first, &second}, 20.0, 40.0, 20.0, 40.0};
    // The lower left corner is the centre less half the size, (10, 20), so every point shifts by
    // (90, 180). The far end (30, 60) goes to (120, 240) and the centre to (110, 220).
    m_doc.MoveGCodePathTo(100.0, 200.0);
    EXPECT_DOUBLE_EQ(first.GetStartPoint().m_dX, 100.0);
    EXPECT_DOUBLE_EQ(first.GetStartPoint().m_dY, 200.0);
    EXPECT_DOUBLE_EQ(second.GetEndPoint().m_dX, 120.0);
    EXPECT_DOUBLE_EQ(second.GetEndPoint().m_dY, 240.0);
    // The move is in the plane: z keeps its value.
    EXPECT_DOUBLE_EQ(second.GetEndPoint().m_dZ, -1.0);
    EXPECT_DOUBLE_EQ(g_GCodePanelPath.centerX, 110.0);
    EXPECT_DOUBLE_EQ(g_GCodePanelPath.centerY, 220.0);
    EXPECT_DOUBLE_EQ(g_GCodePanelPath.width, 20.0);
    // Dropped before the local segments go out of scope, or the global would keep pointers to dead
    // objects.
    g_GCodePanelPath = GCodePanelPath{};
}

// --- Offset ----------------------------------------------------------------------------------

TEST_F(DocEditCommandsTest, OffsetGrowsClosedCurvesInTheDisplayUnit) {
    struct Case {
        const char* name;
        int unit;
        const char* typed;
        double width;
    };
    // The offset applies on both sides: 2 mm gives 100 + 2 * 2 = 104. In inches a typed 1 is first
    // turned into millimetres, then added twice.
    const Case cases[] = {
        {"mm", 0, "2", 104.0},
        {"inch", 1, "1", 100.0 + 2.0 * 25.400000000102},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc.DeleteContents();
        g_iDisplayUnit = c.unit;
        CCompoundCurve* square = Add(MakeRectangle(0, 0, 100, 100));
        SelectCurve(0);
        PromptScript prompts({Typed(c.typed)});
        Run(33068);
        // Put back before the ASSERT below, which leaves the test on failure and would carry
        // inches into the next one.
        g_iDisplayUnit = 0;
        EXPECT_NEAR(BoxOf(square).GetWidth(), c.width, 1e-6);
        // A successful offset clears the selection and, like grading, leaves no undo record.
        EXPECT_TRUE(Selection().empty());
        EXPECT_FALSE(m_doc.m_UndoStack.CanUndo());
        ASSERT_EQ(prompts.Count(), 1u);
        EXPECT_EQ(prompts.Asked_()[0].initial, "");
    }
}

TEST_F(DocEditCommandsTest, OffsetThatChangesNothing) {
    struct Case {
        const char* name;
        // An empty list leaves the prompt without an answer, which counts as a cancel.
        std::vector<PromptAnswer> answers;
        bool openFirst;
    };
    const std::vector<Case> cases = {
        {"cancelled", {}, false},
        {"empty", {Typed("")}, false},
        {"too small", {Typed("0.00005")}, false},
        {"open first curve", {Typed("2")}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc.DeleteContents();
        // The open curve comes first in the selection. It stops the whole command, so the closed
        // rectangle behind it keeps its size too.
        if (c.openFirst) {
            Add(MakeCurve({{0, 50}, {10, 50}}));
        }
        Add(MakeRectangle(0, 0, 10, 10));
        SelectAllCurves();
        const std::string before = Snapshot();
        PromptScript prompts(c.answers);
        Run(33068);
        EXPECT_EQ(Snapshot(), before);
        // The rectangle is added last in each case, so the last slot finds it with or without the
        // open curve.
        EXPECT_DOUBLE_EQ(BoxOf(m_doc.m_arrCurves[m_doc.m_arrCurves.GetSize() - 1]).GetWidth(), 10.0);
    }
}

// Shrinking a curve past its size leaves no outline; the curve keeps its vertices rather than
// being left empty.
TEST_F(DocEditCommandsTest, OffsetThatLeavesNoOutlineKeepsTheCurve) {
    CCompoundCurve* square = Add(MakeRectangle(0, 0, 10, 10));
    SelectCurve(0);
    // An inward offset of 20 on a square 10 wide would need a width of 10 - 40, so no outline can
    // remain.
    PromptScript prompts({Typed("-20")});
    Run(33068);
    // Five vertices: the four corners and the one that closes the outline.
    EXPECT_EQ(VerticesOf(square).size(), 5u);
    EXPECT_DOUBLE_EQ(BoxOf(square).GetWidth(), 10.0);
}

// --- Clear infill, rough, part names ---------------------------------------------------------

TEST_F(DocEditCommandsTest, ClearInfillFreesThePathsAndClearsTheMarks) {
    CCompoundCurve* filled = Add(MakeRectangle(0, 0, 10, 10));
    // The test keeps no pointers to these segments, because the command empties the list that
    // holds them.
    filled->InfillPaths() = {new PointSegment, new PointSegment};
    filled->m_bInfillDone = 1;
    filled->m_bInfillShown = 1;
    filled->m_dInfillParam = 3.0;
    // Has infill of its own but is not selected, so it shows that the command stays within the
    // selection.
    CCompoundCurve* unselected = Add(MakeRectangle(20, 0, 30, 10));
    unselected->InfillPaths() = {new PointSegment};
    unselected->m_bInfillDone = 1;
    SelectCurve(0);
    Run(33085);
    EXPECT_TRUE(filled->GetInfillPaths().empty());
    EXPECT_EQ(filled->m_bInfillDone, 0);
    EXPECT_EQ(filled->m_bInfillShown, 0);
    EXPECT_EQ(filled->m_dInfillParam, 0.0);
    EXPECT_EQ(unselected->GetInfillPaths().size(), 1u);
    EXPECT_EQ(unselected->m_bInfillDone, 1);
}

TEST_F(DocEditCommandsTest, RoughMarksTheSelectedCurves) {
    CCompoundCurve* marked = Add(MakeRectangle(0, 0, 10, 10));
    CCompoundCurve* other = Add(MakeRectangle(20, 0, 30, 10));
    SelectCurve(0);
    Run(33129);
    EXPECT_EQ(marked->m_bRough, 1);
    EXPECT_EQ(other->m_bRough, 0);
}

TEST_F(DocEditCommandsTest, PartNamesNumberTheOuterContours) {
    CCompoundCurve* a = Add(MakeRectangle(0, 0, 50, 50), -1, "old");
    // Lies wholly inside the first square, which makes it a hole and not a part.
    CCompoundCurve* hole = Add(MakeRectangle(10, 10, 20, 20), -1, "old");
    CCompoundCurve* b = Add(MakeRectangle(100, 0, 150, 50), -1, "old");
    CCompoundCurve* c = Add(MakeRectangle(200, 0, 250, 50), -1, "old");
    // The area paths are built before the command has to tell outer contours from holes.
    for (CCompoundCurve* curve : {a, hole, b, c}) {
        curve->BuildAreaPath();
    }
    SelectAllCurves();
    PromptScript prompts({Typed("T")});
    Run(33331);
    // The name is the typed prefix, the number of outer contours, an underscore and the running
    // number. The hole is not counted, so the total is 3, and its old name is cleared, not kept.
    EXPECT_EQ(std::string(a->m_strLayer.GetString()), "T3_1");
    EXPECT_EQ(std::string(hole->m_strLayer.GetString()), "");
    EXPECT_EQ(std::string(b->m_strLayer.GetString()), "T3_2");
    EXPECT_EQ(std::string(c->m_strLayer.GetString()), "T3_3");
    ASSERT_EQ(prompts.Count(), 1u);
    const CTime today = CTime::GetCurrentTime();
    CString prefix;
    // The prompt opens with a prefix built from the current date, with month and day padded to two
    // digits. The trailing underscore parts it from the count that follows.
    prefix.Format("KRV_%4d%02d%02d_", today.GetYear(), today.GetMonth(), today.GetDay());
    EXPECT_EQ(prompts.Asked_()[0].initial, prefix.GetString());
}

// The old names are cleared even when the prompt is cancelled, so a cancel does not mean
// "unchanged" here.
TEST_F(DocEditCommandsTest, PartNamesCancelledLeaveTheNamesCleared) {
    CCompoundCurve* a = Add(MakeRectangle(0, 0, 50, 50), -1, "old");
    SelectCurve(0);
    PromptScript prompts({});
    Run(33331);
    EXPECT_TRUE(a->m_strLayer.IsEmpty());
}

// --- Extend length ---------------------------------------------------------------------------

class ExtendRunner {
public:
    // Puts a scripted answer in place of the extend dialog. The installed function holds this
    // object's address, so the object must stay where it is and alive while commands run.
    explicit ExtendRunner(std::vector<ExtendLengthChoice> answers) : m_answers(std::move(answers)) {
        m_previous = SetExtendLengthRunner([this](ExtendLengthChoice& choice) {
            // Recorded before the answer overwrites it, so m_shown keeps the values the dialog
            // opened with.
            m_shown.push_back(choice);
            // Once the answers are used up, each further opening counts as cancelled.
            if (m_next >= m_answers.size()) {
                return false;
            }
            choice = m_answers[m_next++];
            return true;
        });
    }
    // The former runner must come back, or the next dialog would call into a destroyed object.
    ~ExtendRunner() { SetExtendLengthRunner(m_previous); }
    std::vector<ExtendLengthChoice> m_shown;

private:
    ExtendLengthRunner m_previous;
    std::vector<ExtendLengthChoice> m_answers;
    std::size_t m_next = 0;
};

TEST_F(DocEditCommandsTest, ExtendMovesTheChosenEnds) {
    struct Case {
        const char* name;
        // Which ends move, each outward along its own segment by the length. A start at 0 moved by
        // 2 goes to -2; a negative length shortens, so an end at 10 moved by -4 goes to 6.
        bool start, end;
        double length;
        std::vector<std::pair<double, double>> expected;
    };
    const std::vector<Case> cases = {
        {"end by 5", false, true, 5.0, {{0, 0}, {15, 0}}},
        {"end by -4", false, true, -4.0, {{0, 0}, {6, 0}}},
        {"start by 2", true, false, 2.0, {{-2, 0}, {10, 0}}},
        {"both by 1", true, true, 1.0, {{-1, 0}, {11, 0}}},
        {"neither", false, false, 3.0, {{0, 0}, {10, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc.DeleteContents();
        CCompoundCurve* line = Add(MakeCurve({{0, 0}, {10, 0}}));
        CCompoundCurve* closed = Add(MakeRectangle(20, 0, 30, 10));
        SelectAllCurves();
        ExtendRunner runner({{c.start, c.end, c.length}});
        Run(33335);
        EXPECT_EQ(VerticesOf(line), c.expected);
        // A closed curve has no free end, so it keeps its width though it is selected.
        EXPECT_DOUBLE_EQ(BoxOf(closed).GetWidth(), 10.0);
        // The values are remembered on every confirmation, even in the "neither" case, where no
        // curve changes.
        EXPECT_EQ(g_dLastExtendLength, c.length);
        EXPECT_EQ(g_bLastExtendStart, c.start);
        EXPECT_EQ(g_bLastExtendEnd, c.end);
    }
    // The values the dialog starts with; the reopening test asserts the 5.0 before it begins.
    g_dLastExtendLength = 5.0;
    g_bLastExtendStart = false;
    g_bLastExtendEnd = false;
}

TEST_F(DocEditCommandsTest, ExtendAVerticalEnd) {
    CCompoundCurve* curve = Add(MakeCurve({{0, 0}, {10, 0}, {10, 10}}));
    SelectCurve(0);
    ExtendRunner runner({{false, true, 1.0}});
    Run(33335);
    // The last segment runs straight up from (10, 0) to (10, 10), so a length of 1 adds to y
    // alone. A vertical segment has no finite slope to work from.
    EXPECT_EQ(VerticesOf(curve).back(), std::make_pair(10.0, 11.0));
    g_dLastExtendLength = 5.0;
    g_bLastExtendEnd = false;
}

TEST_F(DocEditCommandsTest, ExtendDialogReopensWithItsLastConfirmedValues) {
    // Stops at once if an earlier test left another value behind, since the first opening is
    // compared with it.
    ASSERT_EQ(g_dLastExtendLength, 5.0);
    Add(MakeCurve({{0, 0}, {10, 0}}));
    SelectCurve(0);
    {
        // One answer for two runs: the first is confirmed, the second finds none and is cancelled.
        // The braces end this runner's life before the next one is installed.
        ExtendRunner runner({{true, false, 3.0}});
        Run(33335);  // confirmed
        Run(33335);  // cancelled: the remembered values stay
        ASSERT_EQ(runner.m_shown.size(), 2u);
        EXPECT_EQ(runner.m_shown[0].length, 5.0);
        EXPECT_FALSE(runner.m_shown[0].extendStart);
        EXPECT_FALSE(runner.m_shown[0].extendEnd);
        // The second opening shows what the first run confirmed, not the defaults.
        EXPECT_EQ(runner.m_shown[1].length, 3.0);
        EXPECT_TRUE(runner.m_shown[1].extendStart);
        EXPECT_FALSE(runner.m_shown[1].extendEnd);
    }
    // Still 3.0 after the cancel, which must not write anything back.
    EXPECT_EQ(g_dLastExtendLength, 3.0);
    // Without a compound curve in the selection the dialog does not open.
    m_doc.ClearSelection();
    // Even without answers this runner records each opening, so an empty m_shown proves that the
    // dialog never came up.
    ExtendRunner unused({});
    Run(33335);
    EXPECT_TRUE(unused.m_shown.empty());
    g_dLastExtendLength = 5.0;
    g_bLastExtendStart = false;
}

}  // namespace
