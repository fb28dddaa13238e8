// Cutter assignment F1 to F3 with the head preparation it calls, the line attribute commands, and
// the curve name and depth prompts.
#include <gtest/gtest.h>

#include <QTest>
#include <QWindow>
#include <cmath>
#include <functional>
#include <string>

#include "app/AppKeyFilter.h"
#include "app/RuviRIApp.h"
#include "base/LangTable.h"
#include "tests/app/DocCommandTestSupport.h"
#include "tests/support/ProgramCardScope.h"

using app_test::DocCommandTest;
using app_test::MakeCurve;
using app_test::MakeRectangle;
using app_test::Typed;

namespace {

// These are values of m_iCurrentTool, which holds the tool fitted on each head; the commands
// choose their path settings by this value and not by the head number alone.
constexpr int kCut = 0;
constexpr int kVCut = 1;
constexpr int kCreasing = 6;
constexpr int kRouter = 7;
constexpr int kKissCut = 8;
constexpr int kPunch = 10;
constexpr int kPlot = 14;
constexpr int kCarpet = 15;

std::string Text(int id) {
    return GetLangText(id).GetString();
}

using CutterAssignmentTest = DocCommandTest;

TEST_F(CutterAssignmentTest, NotFittedCutterShowsText621EvenWithNothingSelected) {
    // If the texts were empty or alike, the comparison below could pass on the wrong message, so
    // this is settled first.
    ASSERT_FALSE(Text(621).empty());
    ASSERT_NE(Text(621), Text(1241));
    struct Case {
        UINT id;
        int cutter;
    };
    for (const Case& c : std::vector<Case>{{33039, 0}, {33040, 1}, {33172, 2}, {33065, 3}}) {
        SCOPED_TRACE(c.id);
        m_card.m_Para.m_bActive[c.cutter] = false;
        app_test::MessageBoxRecorder boxes;
        Run(c.id);
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{Text(621)});
        m_card.m_Para.m_bActive[c.cutter] = true;
    }
}

// One small job per case: a selection of two curves and a line, the command, the settings the
// curves end with; then undo gives the cutters back (and only the cutters) and redo takes them
// again.
TEST_F(CutterAssignmentTest, AssignsTheCutterAndItsPathSettings) {
    struct Case {
        const char* name;
        UINT id;
        int cutter;
        int tool;
        std::function<void(CNewMotionCard&)> setUp;
        // These names tell what the curve members hold here: m_dSpeed1 to m_dSpeed3 are compared
        // with the total, step and last depth, and m_dSpeed4 with the tool radius.
        double depth1, depth2, depth3, radius;
        const char* name0;  // expected name of the curves
        int inclined;
    };
    // Without customised settings depth1 and depth2 both become the material thickness of 2.0,
    // depth3 is 0 and the radius keeps the 0.7 the curve had before.
    const std::vector<Case> cases = {
        {"plain cut on F1", 33039, 0, kCut, [](CNewMotionCard&) {}, 2.0, 2.0, 0.0, 0.7, "K", 0},
        {"customised depth above the thickness is lowered", 33040, 1, kCut,
         [](CNewMotionCard& card) {
             // The total of 3.5 is limited to the 2.0 of the material, the step of 0.5 and the
             // enabled last depth of 0.2 are taken over, and the radius is half the path tool
             // diameter, 6.0 / 2 = 3.0.
             card.m_Para.m_bCustomizedPathParas = 1;
             card.m_Para.m_dTotalDepth_general = 3.5;
             card.m_Para.m_dStepDepth_general = 0.5;
             card.m_Para.m_bEnableLastDepth_general = 1;
             card.m_Para.m_dLastDepth_general = 0.2;
             card.m_dPathToolDia = 6.0;
             card.m_nPathCount = 3;
         },
         2.0, 0.5, 0.2, 3.0, "K", 0},
        {"router always takes the customised settings, full thickness", 33172, 2, kRouter,
         [](CNewMotionCard& card) {
             // The full-thickness switch replaces the total of 1.0 with 2.0. The path tool
             // diameter is 0 here, so the radius falls back to m_dCutterradius, 1.5, and the last
             // depth is 0 because it is not enabled.
             card.m_Para.m_bAllThickness_general = 1;
             card.m_Para.m_dTotalDepth_general = 1.0;
             card.m_Para.m_dStepDepth_general = 0.4;
             card.m_nPathCreaseValue = 9;
         },
         2.0, 0.4, 0.0, 1.5, "K", 0},
        {"F1 on a carpet cutter is customised", 33039, 0, kCarpet,
         [](CNewMotionCard& card) {
             // m_bCustomizedPathParas is not set here, yet the total of 1.0 and the step of 0.3
             // reach the curve: on head 0 this tool takes the customised settings by itself,
             // whereas the next case shows head 1 ignoring them.
             card.m_Para.m_dTotalDepth_general = 1.0;
             card.m_Para.m_dStepDepth_general = 0.3;
         },
         1.0, 0.3, 0.0, 1.5, "K", 0},
        {"F2 on a carpet cutter is not", 33040, 1, kCarpet,
         [](CNewMotionCard& card) { card.m_Para.m_dTotalDepth_general = 1.0; }, 2.0, 2.0, 0.0, 0.7, "K", 0},
        {"punch is never customised", 33039, 0, kPunch,
         [](CNewMotionCard& card) { card.m_Para.m_bCustomizedPathParas = 1; }, 2.0, 2.0, 0.0, 0.7, "K", 0},
        {"scoring head with the inclined option", 33039, 0, kVCut,
         [](CNewMotionCard& card) { card.m_Para.m_bClinedAngleMode = 1; }, 2.0, 2.0, 0.0, 0.7, "K", 1},
        {"plot head without a keypad key", 33040, 1, kPlot, [](CNewMotionCard&) {}, 2.0, 2.0, 0.0, 0.7,
         "LINE", 0},
        {"plot head with keypad 2 held", 33040, 1, kPlot,
         [](CNewMotionCard& card) { card.m_nKeypadKeyDown = 2; }, 2.0, 2.0, 0.0, 0.7, "LINE2", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc.DeleteContents();
        // The commands write to the parameters, for example a lowered total depth, so every case
        // starts from a fresh set.
        m_card.m_Para = MachineParameters{};
        m_card.m_Para.m_dMaterialThickness = 2.0;
        m_card.m_Para.m_dCutterradius = 1.5;
        for (bool& active : m_card.m_Para.m_bActive) {
            active = true;
        }
        m_card.m_Para.m_dCuttingSpeedX[c.cutter] = 12.5;
        m_card.m_Para.m_iCurrentTool[c.cutter] = c.tool;
        // These four members lie on the card outside m_Para, so the reset above does not reach
        // them.
        m_card.m_dPathToolDia = 0.0;
        m_card.m_nPathCount = 0;
        m_card.m_nPathCreaseValue = 0;
        m_card.m_nKeypadKeyDown = 0;
        c.setUp(m_card);
        // The two curves start on different cutters, 4 and -1 for none, so undo has to restore
        // each one's own value and not a common one.
        CCompoundCurve* a = Add(MakeRectangle(0, 0, 10, 10), 4, "K");
        CCompoundCurve* b = Add(MakeRectangle(20, 0, 30, 10), -1, "K");
        a->m_dSpeed4 = b->m_dSpeed4 = 0.7;
        a->m_nAssignCount = 5;
        CLine* line = AddLine(0, 20, 10, 20, 4);
        SelectCurve(0);
        // The line sits between the two curves in the selection, so the command must pass over it
        // and still reach the second curve.
        Select(ENTITY_LINE, 0);
        SelectCurve(1);
        Run(c.id);
        for (CCompoundCurve* curve : {a, b}) {
            EXPECT_EQ(curve->m_nLayer, c.cutter);
            EXPECT_DOUBLE_EQ(curve->m_dSpeed1, c.depth1);
            EXPECT_DOUBLE_EQ(curve->m_dSpeed2, c.depth2);
            EXPECT_DOUBLE_EQ(curve->m_dSpeed3, c.depth3);
            EXPECT_DOUBLE_EQ(curve->m_dSpeed4, c.radius);
            EXPECT_DOUBLE_EQ(curve->m_dCutterValue, 12.5);
            EXPECT_EQ(curve->m_strLayer, CString(c.name0));
            EXPECT_EQ(curve->m_bInclined, c.inclined);
            EXPECT_EQ(curve->m_nAssignCount, 0);
        }
        EXPECT_LE(m_card.m_Para.m_dTotalDepth_general, m_card.m_Para.m_dMaterialThickness);
        if (c.id == 33040 && c.tool == kCut) {
            EXPECT_DOUBLE_EQ(m_card.m_Para.m_dTotalDepth_general, 2.0);  // lowered in the parameters
        }
        if (c.tool == kRouter) {
            EXPECT_EQ(a->m_nCreaseValue, 9);
        }
        EXPECT_EQ(line->m_nLayer, 4);
        Run(33109);
        EXPECT_EQ(a->m_nLayer, 4);
        EXPECT_EQ(b->m_nLayer, -1);
        EXPECT_DOUBLE_EQ(a->m_dSpeed1, c.depth1);  // the settings stay
        Run(33110);
        EXPECT_EQ(b->m_nLayer, c.cutter);
    }
}

// With Ctrl held (or the system parameters unlocked) a kiss-cut or punch head takes the plain
// depth assignment instead.
TEST_F(CutterAssignmentTest, CtrlOnKissCutOrPunchRunsTheDepthAssignment) {
    struct Case {
        const char* name;
        int tool;
        bool ctrl;
        bool unlocked;
        bool plain;
    };
    // Ctrl and the unlock have the same effect, but it depends on the tool: a cut head with Ctrl
    // held still goes the usual way.
    const std::vector<Case> cases = {
        {"kiss cut with Ctrl", kKissCut, true, false, true},
        {"punch with Ctrl", kPunch, true, false, true},
        {"punch unlocked", kPunch, false, true, true},
        {"cut with Ctrl", kCut, true, false, false},
        {"kiss cut without Ctrl", kKissCut, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc.DeleteContents();
        m_card.m_Para.m_iCurrentTool[1] = c.tool;
        m_card.m_Para.m_dCuttingSpeedX[1] = 8.0;
        // A customised total of 1.0 is in force, so the 2.0 expected from the plain assignment
        // shows that it does not read these settings.
        m_card.m_Para.m_bCustomizedPathParas = 1;
        m_card.m_Para.m_dTotalDepth_general = 1.0;
        m_card.m_bCtrlDown = c.ctrl ? 1 : 0;
        m_doc.m_bPasswordGiven = c.unlocked;
        CCompoundCurve* curve = Add(MakeRectangle(0, 0, 10, 10));
        curve->m_nAssignCount = 5;
        SelectCurve(0);
        Run(33040);
        EXPECT_EQ(curve->m_nLayer, 1);
        EXPECT_DOUBLE_EQ(curve->m_dCutterValue, 8.0);
        // The plain assignment marks the curve as routed and leaves the count alone.
        EXPECT_EQ(curve->m_iPathParam1 == 1, c.plain);
        // Comparing truth values tests both ways: the count keeps its 5 on the plain path and must
        // have changed on the other.
        EXPECT_EQ(curve->m_nAssignCount == 5, c.plain);
        if (c.plain) {
            EXPECT_DOUBLE_EQ(curve->m_dSpeed1, 2.0);
            EXPECT_DOUBLE_EQ(curve->m_dSpeed2, 2.0);
            Run(33109);
            EXPECT_EQ(curve->m_nLayer, -1);
        }
    }
    m_card.m_bCtrlDown = 0;
    m_doc.m_bPasswordGiven = false;
}

TEST_F(CutterAssignmentTest, CreasingHeadSplitsAndMarksTheLines) {
    m_card.m_Para.m_iCurrentTool[0] = kCreasing;
    // A height step below 0.01 would switch the marking off, and with board direction 0 it is the
    // horizontal lines that get marked.
    m_card.m_Para.m_dHeightsetpforCrasingTool = 1.0;
    m_card.m_Para.m_iDirectonnofBoard = 0;
    // Segments of 10, 60 and 10 mm: three pieces, the long one a horizontal two-point line.
    CCompoundCurve* source = Add(MakeCurve({{0, 0}, {0, 10}, {60, 10}, {60, 20}}));
    SelectCurve(0);
    Run(33039);
    EXPECT_EQ(source->m_bUsed, 1);
    // The source stays at index 0 as a used curve; its three pieces are appended at 1 to 3 and
    // take over the selection.
    const std::vector<std::pair<int, int>> pieces = {{6, 1}, {6, 2}, {6, 3}};
    ASSERT_EQ(Selection(), pieces);
    // Only the 60 mm piece runs along x; the two vertical 10 mm pieces get 0.
    const std::vector<int> marks = {0, -1, 0};
    for (int i = 0; i < 3; ++i) {
        CCompoundCurve* piece = m_doc.m_arrCurves[i + 1];
        EXPECT_EQ(piece->m_nLayer, 0);
        EXPECT_EQ(piece->m_iAuxA, marks[i]) << i;
    }
}

// The key filter records which numeric-keypad key 1 to 4 is held, for the plotting head's names, on
// the application's card.
TEST_F(CutterAssignmentTest, KeyFilterRecordsTheHeldKeypadKey) {
    // A separate program-wide card is put in place so that the last check can tell it from m_card,
    // the one handed to the application.
    ruviri::test::OtherProgramCard programCard;
    CRuviRIApp app;
    app.SetCard(&m_card);
    CAppKeyFilter filter(app);
    QWindow window;
    window.show();
    // The keypad modifier is what tells these keys from the digit row, as Qt uses the same key
    // codes for both.
    QTest::keyPress(&window, Qt::Key_3, Qt::KeypadModifier);
    EXPECT_EQ(m_card.m_nKeypadKeyDown, 3);
    QTest::keyPress(&window, Qt::Key_5, Qt::KeypadModifier);  // not one of the four
    EXPECT_EQ(m_card.m_nKeypadKeyDown, 3);
    // Only the release of the recorded key clears the value; otherwise letting go of 1 would lose
    // the 3 that is still held down.
    QTest::keyRelease(&window, Qt::Key_1, Qt::KeypadModifier);  // another key's release
    EXPECT_EQ(m_card.m_nKeypadKeyDown, 3);
    QTest::keyRelease(&window, Qt::Key_3, Qt::KeypadModifier);
    EXPECT_EQ(m_card.m_nKeypadKeyDown, 0);
    QTest::keyPress(&window, Qt::Key_2);  // the digit row is no keypad key
    EXPECT_EQ(m_card.m_nKeypadKeyDown, 0);
    // A key is left held so that m_card holds 4 while the other card is compared with 0; after a
    // release both would be 0 and the check would prove nothing.
    QTest::keyPress(&window, Qt::Key_4, Qt::KeypadModifier);
    EXPECT_EQ(m_card.m_nKeypadKeyDown, 4);
    EXPECT_EQ(programCard.Card().m_nKeypadKeyDown, 0) << "the program-wide card is not the application's";
}

using HeadPreparationTest = DocCommandTest;

// Joining every creasing curve of the job, then the assignment to the head that carries the tool.
TEST_F(HeadPreparationTest, StitchAllCreaseCurvesThenAssigns) {
    m_card.m_Para.m_iCurrentTool[1] = kCreasing;
    m_card.m_Para.m_dHeightsetpforCrasingTool = 1.0;
    m_card.m_Para.m_iDirectonnofBoard = 0;
    Add(MakeCurve({{0, 0}, {10, 0}}), 1);
    Add(MakeCurve({{10.05, 0}, {20, 0}}), 1);
    Add(MakeCurve({{0, 50}, {10, 60}}), 0);
    m_doc.StitchAllCreaseCurves();
    // The joined curve then went through the creasing preparation of F2, which puts a new piece
    // in its place: one live curve on head 1 from 0 to 20.
    std::vector<CCompoundCurve*> live;
    // The curve that the creasing preparation replaces stays in the array as a used entry, so it
    // has to be filtered out. The new piece is appended, hence the curve on head 0 comes first.
    for (INT_PTR i = 0; i < m_doc.m_arrCurves.GetSize(); ++i) {
        if (m_doc.m_arrCurves[i]->m_bUsed == 0) {
            live.push_back(m_doc.m_arrCurves[i]);
        }
    }
    ASSERT_EQ(live.size(), 2u);
    EXPECT_EQ(live[0]->m_nLayer, 0);
    EXPECT_EQ(live[1]->m_nLayer, 1);
    EXPECT_DOUBLE_EQ(live[1]->m_aVertices[0]->m_dX, 0.0);
    EXPECT_DOUBLE_EQ(live[1]->GetLastDot()->m_dX, 20.0);
    EXPECT_DOUBLE_EQ(live[1]->m_dSpeed1, 2.0);  // F2 gave it the head's values
}

TEST_F(HeadPreparationTest, MarkCreaseLinesByAngle) {
    struct Case {
        double degrees;
        int board;
        int mark;
    };
    // Board 0 marks lines within 5 degrees of horizontal and board 1 those near vertical: 176 is 4
    // degrees from 180 and gets -1 on board 0, 272 is 2 degrees from 270 and gets -1 on board 1.
    // Nearness to a full turn does not count, so 357 gets 0.
    const std::vector<Case> cases = {
        {0.0, 0, -1}, {4.9, 0, -1},  {5.000001, 0, 0}, {357.0, 0, 0}, {180.0, 0, -1}, {176.0, 0, -1},
        {90.0, 0, 0}, {90.0, 1, -1}, {272.0, 1, -1},   {0.0, 1, 0},   {45.0, 1, 0},
    };
    // 5 degrees is the bound itself; the line is built from its sine and cosine, so the case
    // sits a hair above it to stay clear of rounding.
    m_card.m_Para.m_dHeightsetpforCrasingTool = 1.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.degrees) + " degrees, board " + std::to_string(c.board));
        m_card.m_Para.m_iDirectonnofBoard = c.board;
        const double r = c.degrees * 3.141592653589793 / 180.0;
        // The curve is not added to the document, so the test owns and frees it; MarkCreaseLines
        // works on the list it is given and not on the selection.
        std::unique_ptr<CCompoundCurve> line(MakeCurve({{0, 0}, {100 * std::cos(r), 100 * std::sin(r)}}));
        line->m_iAuxA = 7;
        m_doc.MarkCreaseLines({line.get()});
        EXPECT_EQ(line->m_iAuxA, c.mark);
    }
    // Closed curves, other vertex counts and a height step below 0.01 are left alone.
    std::unique_ptr<CCompoundCurve> square(MakeRectangle(0, 0, 10, 10));
    std::unique_ptr<CCompoundCurve> three(MakeCurve({{0, 0}, {10, 0}, {20, 0}}));
    std::unique_ptr<CCompoundCurve> flat(MakeCurve({{0, 0}, {10, 0}}));
    square->m_iAuxA = three->m_iAuxA = 7;
    m_doc.MarkCreaseLines({square.get(), three.get()});
    EXPECT_EQ(square->m_iAuxA, 7);
    EXPECT_EQ(three->m_iAuxA, 7);
    m_card.m_Para.m_dHeightsetpforCrasingTool = 0.005;
    // This open two-point line would lose its 7 at a height step of 1.0, so the small step alone
    // is what keeps it.
    flat->m_iAuxA = 7;
    m_doc.MarkCreaseLines({flat.get()});
    EXPECT_EQ(flat->m_iAuxA, 7);
}

TEST_F(HeadPreparationTest, SplitAtLongSegments) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> points;
        std::vector<std::size_t> pieceVertexCounts;
    };
    // A segment longer than 50 mm becomes a piece of its own, and neighbouring pieces share the
    // vertex at the cut: five vertices with two cuts give 2 + 2 + 3 = 7. A long first segment
    // leaves no empty piece before it.
    const std::vector<Case> cases = {
        {"segments 10, 60, 10, 10", {{0, 0}, {10, 0}, {70, 0}, {70, 10}, {80, 10}}, {2, 2, 3}},
        {"exactly 50 mm stays with its neighbours", {{0, 0}, {10, 0}, {10, 50}, {20, 50}}, {4}},
        {"a long first segment", {{0, 0}, {0, 51}, {10, 51}}, {2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc.DeleteContents();
        auto* curve = new CCompoundCurve;
        for (auto [x, y] : c.points) {
            curve->m_aVertices.Add(new CDot(x, y, 0.0));
        }
        curve->m_bReady = 1;
        Add(curve);
        SelectCurve(0);
        m_doc.SplitAtLongSegments();
        // Even the curve that needs no cut is replaced, by a single piece with all four vertices.
        EXPECT_EQ(curve->m_bUsed, 1);
        ASSERT_EQ(Selection().size(), c.pieceVertexCounts.size());
        for (std::size_t i = 0; i < c.pieceVertexCounts.size(); ++i) {
            const auto [kind, index] = Selection()[i];
            EXPECT_EQ(kind, ENTITY_COMPOUND_CURVE);
            CCompoundCurve* piece = m_doc.m_arrCurves[index];
            EXPECT_EQ(static_cast<std::size_t>(piece->m_aVertices.GetSize()), c.pieceVertexCounts[i]) << i;
            EXPECT_EQ(piece->m_nLayer, -1);
            EXPECT_EQ(piece->m_bSelected, 1);
        }
    }
}

TEST_F(HeadPreparationTest, DepthAssignmentOnAnInactiveHeadChangesNothing) {
    Add(MakeRectangle(0, 0, 10, 10), 2);
    SelectCurve(0);
    m_card.m_Para.m_bActive[1] = false;
    const std::string before = Snapshot();
    m_doc.AssignSelectionToHeadDepth(1);
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{Text(621)});
    EXPECT_EQ(Snapshot(), before);
}

using LineAttributeTest = DocCommandTest;

// Each case: a job of a scoring-head curve, a creasing-head curve and an unassigned one, all
// selected; the command; the members it sets; undo restores them, redo sets them again.
TEST_F(LineAttributeTest, CommandsRecordTheirChange) {
    struct Case {
        const char* name;
        UINT id;
        std::vector<int> cutters;
        std::vector<int> inclined;
        std::vector<int> crease;
    };
    // Each list gives the values for the curves on head 0, head 1 and no head. F4 and F9 act on
    // all three, while scoring reaches only the one whose head carries the scoring tool and the
    // creasing commands only the one on the creasing head.
    const std::vector<Case> cases = {
        {"F4", 33065, {3, 3, 3}, {0, 0, 0}, {0, 0, 0}},
        {"F9", 33092, {-1, -1, -1}, {0, 0, 0}, {0, 0, 0}},
        {"scoring on", 33063, {0, 1, -1}, {1, 0, 0}, {0, 0, 0}},
        {"creasing -1", 33137, {0, 1, -1}, {0, 0, 0}, {0, -1, 0}},
        {"creasing +1", 33141, {0, 1, -1}, {0, 0, 0}, {0, 1, 0}},
    };
    m_card.m_Para.m_iCurrentTool[0] = kVCut;
    m_card.m_Para.m_iCurrentTool[1] = kCreasing;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc.DeleteContents();
        Add(MakeRectangle(0, 0, 10, 10), 0);
        Add(MakeRectangle(20, 0, 30, 10), 1);
        Add(MakeRectangle(40, 0, 50, 10), -1);
        for (INT_PTR i = 0; i < 3; ++i) {
            m_doc.m_arrCurves[i]->m_dSpeed1 = 1.5;
        }
        SelectAllCurves();
        const std::string before = Snapshot();
        Run(c.id);
        for (int i = 0; i < 3; ++i) {
            const CCompoundCurve* curve = m_doc.m_arrCurves[i];
            EXPECT_EQ(curve->m_nLayer, c.cutters[i]) << i;
            EXPECT_EQ(curve->m_bInclined, c.inclined[i]) << i;
            EXPECT_EQ(curve->m_nCreaseMode, c.crease[i]) << i;
        }
        const std::string changed = Snapshot();
        ASSERT_TRUE(m_doc.m_UndoStack.CanUndo());
        Run(33109);
        if (c.id == 33065) {
            // F4's cleared depths stay cleared; only the cutters come back.
            for (int i = 0; i < 3; ++i) {
                EXPECT_DOUBLE_EQ(m_doc.m_arrCurves[i]->m_dSpeed1, 0.0);
            }
            EXPECT_EQ(m_doc.m_arrCurves[1]->m_nLayer, 1);
        } else {
            EXPECT_EQ(Snapshot(), before);
        }
        Run(33110);
        // This holds for F4 too: undo left its cleared depths at 0, so redo has only the cutters
        // to set.
        EXPECT_EQ(Snapshot(), changed);
    }
}

// The cutter is already -1 and does not change, yet the command counts as one undo step. The marks
// it clears are not restored by that step: after undo m_iLayer is still 0.
TEST_F(LineAttributeTest, F9OnUnassignedCurvesStillRecordsAndClearsItsMarks) {
    CCompoundCurve* curve = Add(MakeRectangle(0, 0, 10, 10), -1);
    curve->m_bRough = 1;
    curve->m_nAuxMode = 4;
    curve->m_iLayer = 3;
    SelectCurve(0);
    Run(33092);
    EXPECT_EQ(m_doc.m_UndoStack.GetUndoCount(), 1);
    EXPECT_EQ(curve->m_bRough, 0);
    EXPECT_EQ(curve->m_nAuxMode, 0);
    EXPECT_EQ(curve->m_iLayer, 0);
    Run(33109);
    EXPECT_EQ(curve->m_nLayer, -1);
    EXPECT_EQ(curve->m_iLayer, 0);
}

// The curve lies on head 0, for which no scoring tool is set here, so nothing in the job changes,
// but the history still grows by one.
TEST_F(LineAttributeTest, ScoringWithoutAMatchingCurveRecordsAnEmptyCommand) {
    Add(MakeRectangle(0, 0, 10, 10), 0);
    SelectCurve(0);
    const std::string before = Snapshot();
    Run(33063);
    EXPECT_EQ(m_doc.m_UndoStack.GetUndoCount(), 1);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(LineAttributeTest, F9JoinsTheSelectedCreasingCurves) {
    m_card.m_Para.m_iCurrentTool[1] = kCreasing;
    m_card.m_Para.m_dHeightsetpforCrasingTool = 1.0;
    Add(MakeCurve({{0, 0}, {10, 0}}), 1);
    Add(MakeCurve({{10.05, 0}, {20, 0}}), 1);
    Add(MakeRectangle(50, 0, 60, 10), 0);
    SelectAllCurves();
    Run(33092);
    // The two creasing curves, 0.05 mm apart, become one, so three curves shrink to two and the
    // rectangle moves from index 2 to 1.
    ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 2);
    for (INT_PTR i = 0; i < 2; ++i) {
        EXPECT_EQ(m_doc.m_arrCurves[i]->m_nLayer, -1) << i;
    }
    EXPECT_EQ(Selection().size(), 2u);
    Run(33109);
    // Undo gives the rectangle its cutter 0 back; it is still found at index 1, so the join is not
    // taken apart.
    EXPECT_EQ(m_doc.m_arrCurves[1]->m_nLayer, 0);
}

using NameAndDepthTest = DocCommandTest;

TEST_F(NameAndDepthTest, ModifyDepth) {
    struct Case {
        const char* name;
        int customised;
        std::vector<PromptAnswer> answers;
        std::vector<std::string> messages;
        double depth, second, third;
    };
    // An entry above the thickness of 2.0 is lowered to it. The second depth, 2.5, comes down to
    // the new depth, while the third, 1.0, is already below it and stays. Input that is no number
    // or is negative shows text 1241 and changes nothing.
    const std::vector<Case> cases = {
        {"3 on 2 mm material gives 2", 1, {Typed("3")}, {}, 2.0, 2.0, 1.0},
        {"1.5", 1, {Typed("1.5")}, {}, 1.5, 1.5, 1.0},
        {"abc", 1, {Typed("abc")}, {Text(1241)}, 1.2, 2.5, 1.0},
        {"negative", 1, {Typed("-1")}, {Text(1241)}, 1.2, 2.5, 1.0},
        {"cancelled", 1, {}, {}, 1.2, 2.5, 1.0},
        {"customised path parameters off", 0, {Typed("1")}, {Text(1239)}, 1.2, 2.5, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc.DeleteContents();
        m_card.m_Para.m_bCustomizedPathParas = c.customised;
        const std::vector<int> cutters = {0, 2, 3, 4, -1};
        for (int cutter : cutters) {
            CCompoundCurve* curve = Add(MakeRectangle(0, 0, 10, 10), cutter);
            curve->m_dSpeed1 = 1.2;
            curve->m_dSpeed2 = 2.5;
            curve->m_dSpeed3 = 1.0;
        }
        // This sixth curve, at index 5, is deleted but still part of the selection, as the count
        // of 6 at the end shows.
        Add(MakeRectangle(0, 0, 10, 10), 1)->m_bUsed = 1;
        m_doc.m_arrCurves[5]->m_dSpeed1 = 1.2;
        SelectAllCurves();
        app_test::PromptScript prompts(c.answers);
        app_test::MessageBoxRecorder boxes;
        Run(33338);
        EXPECT_EQ(boxes.Texts(), c.messages);
        if (c.customised != 0) {
            ASSERT_EQ(prompts.Count(), 1u);
            EXPECT_EQ(prompts.Asked_()[0].initial, "1.20");
        }
        for (int i = 0; i < 2; ++i) {
            const CCompoundCurve* curve = m_doc.m_arrCurves[i];
            EXPECT_DOUBLE_EQ(curve->m_dSpeed1, c.depth);
            EXPECT_DOUBLE_EQ(curve->m_dSpeed2, c.second);
            EXPECT_DOUBLE_EQ(curve->m_dSpeed3, c.third);
        }
        // Cutters 3 and 4, no cutter and a deleted curve keep their depth.
        for (int i = 2; i < 6; ++i) {
            EXPECT_DOUBLE_EQ(m_doc.m_arrCurves[i]->m_dSpeed1, 1.2) << i;
        }
        EXPECT_EQ(Selection().size(), 6u);
    }
}

TEST_F(NameAndDepthTest, NamingTwoCurvesGivesTheOldLayerTheirSettingsFirst) {
    CCompoundCurve* a = Add(MakeRectangle(0, 0, 10, 10), 0, "A");
    CCompoundCurve* b = Add(MakeRectangle(20, 0, 30, 10), 1, "A");
    a->m_dSpeed1 = 1.0;
    b->m_dSpeed1 = 1.7;
    // The line is selected first, so the name offered in the prompt has to come from a curve and
    // not simply from the first entry.
    AddLine(0, 20, 10, 20);
    Select(ENTITY_LINE, 0);
    SelectCurve(0);
    SelectCurve(1);
    app_test::PromptScript prompts({Typed("B")});
    Run(33337);
    ASSERT_EQ(prompts.Count(), 1u);
    EXPECT_EQ(prompts.Asked_()[0].initial, "A");
    EXPECT_EQ(a->m_strLayer, CString("B"));
    EXPECT_EQ(b->m_strLayer, CString("B"));
    ASSERT_FALSE(m_doc.m_arrLayers.empty());
    // Renaming changes m_strLayer, while m_iLayer still leads to the record of the old name, which
    // is how the test finds it.
    const LayerRecord* layerA = m_doc.m_arrLayers[static_cast<std::size_t>(b->m_iLayer)];
    EXPECT_EQ(layerA->m_strName, CString("A"));
    // Both curves had the old name, with depths 1.0 and 1.7; the record ends with the value of b,
    // the later one in the selection.
    EXPECT_DOUBLE_EQ(layerA->m_dDepth1, 1.7);
    EXPECT_TRUE(Selection().empty());
}

}  // namespace
