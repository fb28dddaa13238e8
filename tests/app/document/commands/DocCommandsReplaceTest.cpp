// The replacements by soft deletion (dash lines, circle chains, bridges) and the hand-over
// commands (cut at a point, contour, circle fit, the windows of other layers, the two files).
#include <gtest/gtest.h>

#include <QObject>
#include <QPointer>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>

#include "app/document/MainWindowLink.h"
#include "base/LangFormat.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "tests/app/DocCommandTestSupport.h"
#include "tests/support/TestSupport.h"

using app_test::DocCommandTest;
using app_test::MakeCurve;
using app_test::MakeRectangle;
using app_test::PromptScript;
using app_test::Typed;
using app_test::VerticesOf;

namespace {

using DocReplaceCommandsTest = DocCommandTest;

// A closed regular polygon of 72 sides, fine enough to count as a circle; its box is exact.
CCompoundCurve* MakeCircle(double cx, double cy, double radius) {
    // The curve is allocated here and never freed here; the tests below hand it straight to Add.
    auto* curve = new CCompoundCurve;
    constexpr int kSides = 72;
    // The loop runs to 72 inclusive and i % kSides turns the last angle back to 0, so 73 vertices
    // are stored and the last equals the first exactly, with no rounding gap at the seam. Steps of
    // 5 degrees hit 0, 90, 180 and 270 degrees (i = 0, 18, 36, 54), which is why the box reaches
    // the full radius on each side.
    for (int i = 0; i <= kSides; ++i) {
        const double angle = 2.0 * std::numbers::pi * (i % kSides) / kSides;
        curve->m_aVertices.Add(new CDot(cx + radius * std::cos(angle), cy + radius * std::sin(angle), 0.0));
    }
    curve->m_bClosed = 1;
    curve->m_bReady = 1;
    curve->GetBoundingRect(true);
    curve->BuildAreaPath();
    return curve;
}

// The curves that are not deleted, in array order. Deletion only sets m_bUsed to 1 and leaves the
// curve in m_arrCurves, so indexes and pointers stay valid across a replacement and its undo. The
// tests compare the result with vectors of pointers, so both identity and order count.
std::vector<CCompoundCurve*> LiveCurves(const CRuviRIDoc& doc) {
    std::vector<CCompoundCurve*> live;
    for (INT_PTR i = 0; i < doc.m_arrCurves.GetSize(); ++i) {
        if (doc.m_arrCurves[i]->m_bUsed == 0) {
            live.push_back(doc.m_arrCurves[i]);
        }
    }
    return live;
}

// The x extents of each live curve but the first along a line on the x axis.
std::vector<std::pair<double, double>> DashSpans(const CRuviRIDoc& doc, INT_PTR from) {
    // Callers pass from = 1 because the source sits at index 0 and its dashes are appended behind
    // it. m_bUsed is not looked at here, so a deleted curve at or after that index would also give
    // a span.
    std::vector<std::pair<double, double>> spans;
    for (INT_PTR i = from; i < doc.m_arrCurves.GetSize(); ++i) {
        const CBox3D box = doc.m_arrCurves[i]->GetBoundingRect(true);
        spans.emplace_back(box.m_dMinX, box.m_dMaxX);
    }
    return spans;
}

// --- Dash lines ------------------------------------------------------------------------------

TEST_F(DocReplaceCommandsTest, DashLinesCutAStraightCurveIntoGroupedDashes) {
    struct Case {
        const char* name;
        double length;
        const char* dash;
        const char* gap;
        std::vector<std::pair<double, double>> spans;
    };
    // With a period of 10 mm on 100 mm there are ten dashes: 0-5, 10-15 up to 90-95 for dash 5,
    // and 0-7 up to 90-97 for dash 7. The gap after the last dash is cut off too, so the line no
    // longer reaches 100.
    std::vector<std::pair<double, double>> fives;
    std::vector<std::pair<double, double>> sevens;
    for (int i = 0; i < 10; ++i) {
        fives.emplace_back(10.0 * i, 10.0 * i + 5.0);
        sevens.emplace_back(10.0 * i, 10.0 * i + 7.0);
    }
    const std::vector<Case> cases = {
        {"dash 5 gap 5", 100.0, "5", "5", fives},
        {"dash 7 gap 3", 100.0, "7", "3", sevens},
        // The rest of 2 mm is not longer than the gap, so it keeps its length.
        {"12 mm", 12.0, "5", "5", {{0, 5}, {10, 12}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptying the document puts each case's source back at index 0, which SelectCurve(0) and
        // DashSpans(m_doc, 1) rely on.
        m_doc.DeleteContents();
        CCompoundCurve* source = Add(MakeCurve({{0, 0}, {c.length, 0}}));
        SelectCurve(0);
        PromptScript prompts({Typed(c.dash), Typed(c.gap)});
        Run(33339);
        // Asserted rather than expected, because the next lines index the two recorded prompts.
        ASSERT_EQ(prompts.Count(), 2u);
        EXPECT_EQ(prompts.Asked_()[0].prompt, GetLangText(1244).GetString());
        EXPECT_EQ(prompts.Asked_()[1].prompt, GetLangText(1245).GetString());
        // The third case also expects 5 although the second one typed 7, so the dash prompt does
        // not start from the last answer.
        EXPECT_EQ(prompts.Asked_()[0].initial, "5");
        EXPECT_EQ(source->m_bUsed, 1);
        const std::vector<std::pair<double, double>> spans = DashSpans(m_doc, 1);
        // The loop below indexes both vectors by the same i, so a differing count has to stop the
        // test here.
        ASSERT_EQ(spans.size(), c.spans.size());
        for (std::size_t i = 0; i < spans.size(); ++i) {
            EXPECT_NEAR(spans[i].first, c.spans[i].first, 1e-9) << i;
            EXPECT_NEAR(spans[i].second, c.spans[i].second, 1e-9) << i;
        }
        // One group: every dash names the others and carries the common box.
        const int count = static_cast<int>(spans.size());
        // Index 0 is the replaced source, so the group starts at 1. With ten dashes each one lists
        // the nine others in m_aiBoxLock; in the 12 mm case each lists one.
        for (INT_PTR i = 1; i < m_doc.m_arrCurves.GetSize(); ++i) {
            const CCompoundCurve* dash = m_doc.m_arrCurves[i];
            EXPECT_EQ(dash->m_bUsed, 0);
            // The source was added without a cutter, and its dashes get none either.
            EXPECT_EQ(dash->m_nLayer, -1);
            EXPECT_EQ(dash->m_aiBoxLock.GetSize(), count - 1);
            EXPECT_DOUBLE_EQ(dash->m_boxOriginal.m_dMinX, 0.0);
            // The common box ends where the last dash ends, not where the source ended: 95 for
            // dash 5 gap 5 and 97 for dash 7 gap 3.
            EXPECT_NEAR(dash->m_boxOriginal.m_dMaxX, c.spans.back().second, 1e-9);
        }
        EXPECT_TRUE(Selection().empty());
    }
}

TEST_F(DocReplaceCommandsTest, DashLinesUndoShowsTheSourceAndHidesTheDashes) {
    CCompoundCurve* source = Add(MakeCurve({{0, 0}, {30, 0}}), 1);
    // Values unlike one another, so that a setting copied into the wrong field would show in the
    // loop below.
    source->m_dSpeed1 = 1.5;
    source->m_dCutterValue = 20.0;
    source->m_iPathParam3 = 1;
    SelectCurve(0);
    PromptScript prompts({Typed("5"), Typed("5")});
    Run(33339);
    // The source and three dashes (0-5, 10-15, 20-25). The assert protects the fixed indexes 1 to
    // 3 that follow.
    ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 4);
    // A curve on a cutter passes on its cutter and cutting settings.
    for (INT_PTR i = 1; i < 4; ++i) {
        const CCompoundCurve* dash = m_doc.m_arrCurves[i];
        EXPECT_EQ(dash->m_nLayer, 1);
        EXPECT_EQ(dash->m_dSpeed1, 1.5);
        EXPECT_EQ(dash->m_dCutterValue, 20.0);
        EXPECT_EQ(dash->m_iPathParam3, 1);
    }
    Run(33109);
    // Undo brings back the same object rather than a copy, as the pointer comparison shows, and
    // hides all three dashes.
    EXPECT_EQ(LiveCurves(m_doc), std::vector<CCompoundCurve*>{source});
    Run(33110);
    // Redo swaps the flags again: the three dashes are live and the source is marked deleted once
    // more.
    EXPECT_EQ(LiveCurves(m_doc).size(), 3u);
    EXPECT_EQ(source->m_bUsed, 1);
}

// A vertex exactly one period along ends a piece without a cut point.
TEST_F(DocReplaceCommandsTest, DashLinesEndAPieceOnAVertexOnePeriodOn) {
    // The period is 4 + 6 = 10, so the first piece ends right on the vertex at x = 10 and the
    // second on the last vertex at x = 20.
    Add(MakeCurve({{0, 0}, {10, 0}, {20, 0}}));
    SelectCurve(0);
    PromptScript prompts({Typed("4"), Typed("6")});
    Run(33339);
    const std::vector<std::pair<double, double>> spans = DashSpans(m_doc, 1);
    // Exactly two dashes, 0-4 and 10-14. A vertex handled both as a vertex and as a cut point
    // would leave an additional empty piece and raise this count.
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_NEAR(spans[0].second, 4.0, 1e-9);
    EXPECT_NEAR(spans[1].first, 10.0, 1e-9);
    EXPECT_NEAR(spans[1].second, 14.0, 1e-9);
}

TEST_F(DocReplaceCommandsTest, DashLinesThatChangeNothing) {
    struct Case {
        const char* name;
        std::vector<PromptAnswer> answers;
        int messages;
    };
    // A prompt with no scripted answer left counts as cancelled, and cancelling is silent. "dash
    // 0" scripts only one answer and still expects the message, so a bad dash length is refused
    // without a gap having been given.
    const std::vector<Case> cases = {
        {"dash cancelled", {}, 0},
        {"gap cancelled", {Typed("5")}, 0},
        {"dash 0", {Typed("0")}, 1},
        {"gap negative", {Typed("5"), Typed("-1")}, 1},
        {"gap not a number", {Typed("5"), Typed("abc")}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc.DeleteContents();
        Add(MakeCurve({{0, 0}, {100, 0}}));
        SelectCurve(0);
        const std::string before = Snapshot();
        // The recorded messages pile up over the cases, so each case measures from the count it
        // found.
        const std::size_t shown = m_boxes.Texts().size();
        PromptScript prompts(c.answers);
        Run(33339);
        EXPECT_EQ(Snapshot(), before);
        EXPECT_FALSE(m_doc.m_UndoStack.CanUndo());
        // This has to hold before back() is read, which needs at least one message.
        ASSERT_EQ(m_boxes.Texts().size(), shown + c.messages);
        if (c.messages != 0) {
            EXPECT_EQ(m_boxes.Texts().back(), GetLangText(1241).GetString());
        }
    }
}

// --- Circle chains ---------------------------------------------------------------------------

TEST_F(DocReplaceCommandsTest, TwoTouchingCirclesInAColumnBecomeOneCurve) {
    // Radius 5 and centres 10 mm apart, so the circles touch in the single point (0, 5), where the
    // chain passes from one to the other.
    CCompoundCurve* lower = Add(MakeCircle(0, 0, 5));
    CCompoundCurve* upper = Add(MakeCircle(0, 10, 5));
    SelectAllCurves();
    m_doc.FitCircleChains(true);
    ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 3);
    CCompoundCurve* chain = m_doc.m_arrCurves[2];
    EXPECT_EQ(LiveCurves(m_doc), std::vector<CCompoundCurve*>{chain});
    // Four half arcs: both circles once around, out along one side and back along the other.
    chain->TestClosed();
    EXPECT_EQ(chain->m_bClosed, 1);
    // Four half arcs of 5 * pi make about 62.83 mm. The tolerance covers the polygons: 72 chords
    // of a circle of radius 5 add up to about 31.41 instead of 31.42, so the chain is some 0.02 mm
    // short.
    EXPECT_NEAR(chain->GetLength(), 4.0 * std::numbers::pi * 5.0, 0.1);
    const CBox3D box = chain->GetBoundingRect(true);
    EXPECT_NEAR(box.m_dMinX, -5.0, 0.01);
    EXPECT_NEAR(box.m_dMaxX, 5.0, 0.01);
    EXPECT_NEAR(box.m_dMinY, -5.0, 0.01);
    EXPECT_NEAR(box.m_dMaxY, 15.0, 0.01);
    const std::pair<double, double> start = VerticesOf(chain).front();
    // The chain begins at the lowest point of the lower circle, (0, -5), although MakeCircle puts
    // a circle's first vertex at its right-hand side.
    EXPECT_NEAR(start.first, 0.0, 1e-6);
    EXPECT_NEAR(start.second, -5.0, 1e-6);
    EXPECT_TRUE(Selection().empty());
    // The selection lists and the curve's own flag are kept separately, so a replaced circle must
    // lose its flag as well.
    EXPECT_EQ(lower->m_bSelected, 0);
    Run(33109);
    EXPECT_EQ(LiveCurves(m_doc), (std::vector<CCompoundCurve*>{lower, upper}));
}

TEST_F(DocReplaceCommandsTest, CircleChainsOnlyOfTouchingAlignedCircles) {
    struct Case {
        const char* name;
        double x2, y2;  // centre of the second circle; the first is at (0, 0), both 10 mm wide
        bool columns;
        bool chained;
    };
    // The offset limit of 0.5 mm still chains. There the centres are sqrt(0.25 + 100) = 10.012 mm
    // apart, so the circles miss each other by about 0.012 mm and that small gap is accepted,
    // while a gap of 1 mm is not.
    const Case cases[] = {
        {"0.5 mm off the line", 0.5, 10.0, true, true},
        {"0.6 mm off the line", 0.6, 10.0, true, false},
        {"a 1 mm gap", 0.0, 11.0, true, false},
        {"rows see a column as single circles", 0.0, 10.0, false, false},
        {"a row", 10.0, 0.0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc.DeleteContents();
        Add(MakeCircle(0, 0, 5));
        Add(MakeCircle(c.x2, c.y2, 5));
        SelectAllCurves();
        m_doc.FitCircleChains(c.columns);
        // A chain appends one curve and marks both circles deleted: three in the array, one live.
        // Without a chain the array stays at two and no undo step may be left behind.
        EXPECT_EQ(m_doc.m_arrCurves.GetSize(), c.chained ? 3 : 2);
        EXPECT_EQ(LiveCurves(m_doc).size(), c.chained ? 1u : 2u);
        EXPECT_EQ(m_doc.m_UndoStack.CanUndo(), c.chained);
    }
}

TEST_F(DocReplaceCommandsTest, CircleChainsLeaveOtherCurvesAlone) {
    // The four shapes stand end to end along x = 0: the circle up to y = 5, the rectangle to 15,
    // the open line to 25, the deleted circle from there to 35. Position would allow a chain, so
    // only their kind and the deleted mark keep them out of one.
    Add(MakeCircle(0, 0, 5));
    Add(MakeRectangle(-5, 5, 5, 15));    // closed, not a circle, in the column
    Add(MakeCurve({{0, 15}, {0, 25}}));  // open
    Add(MakeCircle(0, 30, 5))->m_bUsed = 1;
    SelectAllCurves();
    const std::string before = Snapshot();
    m_doc.FitCircleChains(true);
    EXPECT_EQ(m_doc.m_arrCurves.GetSize(), 4);
    EXPECT_FALSE(m_doc.m_UndoStack.CanUndo());
}

// --- Bridges ---------------------------------------------------------------------------------

// The curve in vertex editing with its pick: on vertex k, or inside the segment that ends at k.
void PickOn(CCompoundCurve* curve, int k, const CDot* inside = nullptr) {
    // Puts the curve into the state a click would leave. ResetStart comes before the index and the
    // flag, so whatever it clears cannot undo the new pick. m_bStartReset is 1 for a pick on a
    // vertex; for a pick inside a segment it is 0 and m_pStartDot holds the place.
    curve->m_bVertexEdit = 1;
    curve->ResetStart();
    curve->m_iStartIndex = k;
    curve->m_bStartReset = inside == nullptr ? 1 : 0;
    if (inside != nullptr) {
        // The curve gets its own heap copy, since callers pass the address of a local dot.
        curve->m_pStartDot = new CDot(*inside);
    }
}

TEST_F(DocReplaceCommandsTest, BridgeOpensAClosedCurveAtThePick) {
    struct Case {
        const char* name;
        double setting;
        double bridge;
    };
    // The square has a perimeter of 160 mm, so the opened curve measures 157, 155, 60 and 157 mm
    // in these four cases.
    const Case cases[] = {
        {"setting 3", 3.0, 3.0},
        {"setting 0 gives 5", 0.0, 5.0},
        {"setting 250 gives 100", 250.0, 100.0},
        // A negative length would lengthen the curve past the pick instead of leaving a gap.
        {"setting -3 counts as 3", -3.0, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc.DeleteContents();
        m_card.m_Para.m_dBridgeLength = c.setting;
        // A square of 40 mm sides, so 100 mm of bridge still leaves a curve.
        CCompoundCurve* square = Add(MakeRectangle(0, 0, 40, 40));
        SelectCurve(0);
        PickOn(square, 2);  // the third vertex, (40, 40)
        m_doc.AddBridgeAtPick(square);
        ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 2);
        CCompoundCurve* opened = m_doc.m_arrCurves[1];
        EXPECT_EQ(LiveCurves(m_doc), std::vector<CCompoundCurve*>{opened});
        EXPECT_EQ(opened->m_bClosed, 0);
        // The new curve starts at the pick itself; the bridge is taken off its far end, where the
        // path comes back round to the pick.
        EXPECT_EQ(VerticesOf(opened).front(), std::make_pair(40.0, 40.0));
        EXPECT_NEAR(opened->GetLength(), 160.0 - c.bridge, 1e-9);
        // It stays in vertex editing as the one selected curve.
        EXPECT_EQ(m_doc.m_pEditCurve, opened);
        EXPECT_EQ(opened->m_bVertexEdit, 1);
        EXPECT_EQ(square->m_bVertexEdit, 0);
        EXPECT_EQ(square->m_bSelected, 0);
        // Index 1 is the opened curve; the replaced square at index 0 has left the selection.
        EXPECT_EQ(Selection(), (std::vector<std::pair<int, int>>{{ENTITY_COMPOUND_CURVE, 1}}));
        Run(33109);
        EXPECT_EQ(LiveCurves(m_doc), std::vector<CCompoundCurve*>{square});
        square->TestClosed();
        EXPECT_EQ(square->m_bClosed, 1);
    }
}

TEST_F(DocReplaceCommandsTest, BridgeInsideASegmentOfAClosedCurve) {
    m_card.m_Para.m_dBridgeLength = 4.0;
    CCompoundCurve* square = Add(MakeRectangle(0, 0, 10, 10));
    const CDot pick(10.0, 5.0, 0.0);  // on the segment (10,0)-(10,10), which ends at vertex 2
    PickOn(square, 2, &pick);
    m_doc.AddBridgeAtPick(square);
    ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 2);
    // From the pick at (10, 5) the path goes over (10, 10), (0, 10), (0, 0) and (10, 0) back
    // towards the pick. Taking 4 mm off that end stops it at (10, 1) instead of (10, 5).
    const auto vertices = VerticesOf(m_doc.m_arrCurves[1]);
    EXPECT_EQ(vertices.front(), std::make_pair(10.0, 5.0));
    EXPECT_EQ(vertices[1], std::make_pair(10.0, 10.0));
    EXPECT_NEAR(vertices.back().first, 10.0, 1e-9);
    EXPECT_NEAR(vertices.back().second, 1.0, 1e-9);
}

TEST_F(DocReplaceCommandsTest, BridgeSplitsAnOpenCurveAndEditsTheLongerPiece) {
    m_card.m_Para.m_dBridgeLength = 5.0;
    CCompoundCurve* line = Add(MakeCurve({{0, 0}, {100, 0}}), 2);
    line->m_dSpeed2 = 0.7;
    SelectCurve(0);
    const CDot pick(30.0, 0.0, 0.0);
    // The line has only the vertices 0 and 1, so a pick at x = 30 lies in the segment that ends at
    // vertex 1.
    PickOn(line, 1, &pick);
    m_doc.AddBridgeAtPick(line);
    // The source and two pieces. The piece from the pick on is appended first, so it has index 1
    // whatever its length.
    ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 3);
    CCompoundCurve* after = m_doc.m_arrCurves[1];   // from the pick on
    CCompoundCurve* before = m_doc.m_arrCurves[2];  // up to the pick, less the bridge
    EXPECT_EQ(VerticesOf(after), (std::vector<std::pair<double, double>>{{30, 0}, {100, 0}}));
    ASSERT_EQ(VerticesOf(before).size(), 2u);
    EXPECT_EQ(VerticesOf(before).front(), std::make_pair(0.0, 0.0));
    // The bridge comes off the piece before the pick: 30 - 5 = 25. The piece after it keeps its
    // full 70 mm, is the longer one and therefore goes on being edited.
    EXPECT_NEAR(VerticesOf(before).back().first, 25.0, 1e-9);
    EXPECT_EQ(before->m_nLayer, 2);
    EXPECT_EQ(after->m_dSpeed2, 0.7);
    EXPECT_EQ(m_doc.m_pEditCurve, after);
    EXPECT_EQ(after->m_bVertexEdit, 1);
    EXPECT_EQ(before->m_bVertexEdit, 0);
    EXPECT_EQ(Selection(), (std::vector<std::pair<int, int>>{{ENTITY_COMPOUND_CURVE, 1}}));
    Run(33109);
    EXPECT_EQ(LiveCurves(m_doc), std::vector<CCompoundCurve*>{line});
}

TEST_F(DocReplaceCommandsTest, BridgeThatChangesNothing) {
    struct Case {
        const char* name;
        int vertex;
        bool inside;
        double insideX;
        bool editing;
    };
    // At 2 mm from the start there is less curve before the pick than the 5 mm bridge needs. A
    // pick on either end of an open curve has nothing to split. The last case uses a pick at 30 mm
    // that would otherwise work, so only the editing flag stops it.
    const Case cases[] = {
        {"2 mm from the start, bridge 5", 1, true, 2.0, true},
        {"on the last vertex", 2, false, 0.0, true},
        {"on the first vertex", 0, false, 0.0, true},
        {"not in vertex editing", 1, true, 30.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc.DeleteContents();
        m_card.m_Para.m_dBridgeLength = 5.0;
        CCompoundCurve* line = Add(MakeCurve({{0, 0}, {50, 0}, {100, 0}}));
        const CDot pick(c.insideX, 0.0, 0.0);
        PickOn(line, c.vertex, c.inside ? &pick : nullptr);
        // Set after PickOn, which turns vertex editing on by itself.
        line->m_bVertexEdit = c.editing ? 1 : 0;
        const std::string before = Snapshot();
        m_doc.AddBridgeAtPick(line);
        EXPECT_EQ(Snapshot(), before);
        EXPECT_FALSE(m_doc.m_UndoStack.CanUndo());
    }
    // A null curve is accepted and ignored; the check is simply that the call returns.
    m_doc.AddBridgeAtPick(nullptr);
}

// --- Hand-over commands ----------------------------------------------------------------------

class FakeOpener : public IWindowOpener {
public:
    // Registers itself as the one global opener for as long as it lives. The destructor sets null
    // rather than the opener before it, so two of these must not overlap; tests end its scope to
    // get back to having no opener.
    FakeOpener() { SetWindowOpener(this); }
    ~FakeOpener() override { SetWindowOpener(nullptr); }

    bool HasPainterWindow() const override { return m_bPainter; }
    bool CreatePainterWindow(CNewMotionCard* card) override {
        m_cards.push_back(card);
        ++m_nCreated;
        // From here on HasPainterWindow answers true, so a second painter command has to show the
        // existing window and not create another.
        m_bPainter = true;
        return true;
    }
    void ShowPainterWindow() override { ++m_nShown; }
    bool RunLargeMachineSettings(CNewMotionCard* card) override {
        m_cards.push_back(card);
        ++m_nLargeMachine;
        return true;
    }
    bool ShowPlotSettings() override {
        ++m_nPlot;
        return true;
    }
    int RunCutterParameterDialog(CNewMotionCard* card) override {
        m_cards.push_back(card);
        ++m_nCutterParameter;
        return IDOK;
    }
    int RunCircleFitDialog() override {
        // Runs while the dialog counts as open, which lets a test look at the document at just
        // that moment.
        if (m_onCircleFit) {
            m_onCircleFit();
        }
        ++m_nCircleFit;
        return m_nCircleFitAnswer;
    }
    bool OpenWithDesktop(const CString& path) override {
        m_opened.emplace_back(path.GetString());
        // Reports failure after recording the path, so that the command has to fall back on its
        // message.
        return false;
    }
    bool ShowTextFile(const CString& caption, const CString& path, bool showEnd) override {
        // A refused call is not recorded, so m_shown holds only files that were really shown.
        if (!m_bShowsText) {
            return false;
        }
        m_shown.push_back({caption.GetString(), path.GetString(), showEnd});
        return true;
    }
    struct Shown {
        std::string caption;
        std::string path;
        bool showEnd;
        // The defaulted comparison lets a whole vector of shown files be checked in one
        // expectation.
        bool operator==(const Shown&) const = default;
    };
    std::vector<Shown> m_shown;
    bool m_bShowsText = true;
    // Records what the nesting dialog would take over, takes it (as the dialog does) and answers
    // with a dialog of its own making on first use.
    QObject* RunNestTaskDialog(QObject* dialog, CurveGroups& partGroups, CurveGroups& sheetGroups,
                               CNewMotionCard* card) override {
        m_cards.push_back(card);
        m_nestDialogsPassed.push_back(dialog);
        // The groups are copied before they are cleared. Clearing stands for the dialog taking
        // them, so the caller cannot count on their contents after the call.
        m_nestParts.push_back(partGroups);
        m_nestSheets.push_back(sheetGroups);
        partGroups.clear();
        sheetGroups.clear();
        if (!m_bNestOpens) {
            return nullptr;
        }
        // A new object is handed to the caller, which keeps it and passes it back the next time.
        // The document then owns it; DocNestDialog below checks that it is deleted.
        return dialog != nullptr ? dialog : new QObject;
    }

    bool m_bPainter = false;
    int m_nCreated = 0;
    int m_nShown = 0;
    int m_nLargeMachine = 0;
    int m_nPlot = 0;
    int m_nCutterParameter = 0;
    int m_nCircleFit = 0;
    int m_nCircleFitAnswer = IDOK;
    std::function<void()> m_onCircleFit;
    std::vector<std::string> m_opened;
    bool m_bNestOpens = true;
    std::vector<QObject*> m_nestDialogsPassed;
    std::vector<CurveGroups> m_nestParts;
    std::vector<CurveGroups> m_nestSheets;
    // The card each window that works on one was asked on.
    std::vector<CNewMotionCard*> m_cards;
};

std::size_t CountOf(const std::string& text, const std::string& part) {
    // Counts matches that do not overlap, since the search resumes behind the last one: "aa" is
    // found twice in "aaaa". The part must not be empty, as the search position would then stop
    // advancing.
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

std::size_t LoggedTimes(int textId) {
    // A log that does not exist yet counts as empty. The whole file is read, with lines of earlier
    // commands in it, so callers compare counts taken before and after a command.
    const std::string log = std::filesystem::exists(ruviri::LogFilePath())
                                ? ruviri::test::ReadFileBytes(ruviri::LogFilePath())
                                : "";
    return CountOf(log, GetLangText(textId).GetString());
}

TEST_F(DocReplaceCommandsTest, CutAtPointNeedsACompoundCurveFirst) {
    Add(MakeRectangle(0, 0, 10, 10));
    AddLine(0, 20, 10, 20);
    // The line is selected ahead of the curve. Only the first selected entity is judged, so the
    // curve behind it does not help.
    Select(ENTITY_LINE, 0);
    SelectCurve(0);
    Run(33340);
    ASSERT_EQ(m_boxes.Texts().size(), 1u);
    EXPECT_EQ(m_boxes.Texts()[0], "Please select one compound curve.");
    EXPECT_EQ(m_view.GetInteractionState(), kEditStateNone);
    // Kind and index are parallel arrays and must be emptied together. With nothing selected the
    // same command gives its message a second time.
    m_doc.m_arrSelKind.RemoveAll();
    m_doc.m_arrSelIndex.RemoveAll();
    Run(33340);
    EXPECT_EQ(m_boxes.Texts().size(), 2u);
}

TEST_F(DocReplaceCommandsTest, CutAtPointEntersItsStateForTheFirstCurve) {
    CCompoundCurve* first = Add(MakeRectangle(0, 0, 10, 10));
    Add(MakeRectangle(20, 0, 30, 10));
    SelectCurve(0);
    SelectCurve(1);
    // A pick left over from earlier; the command must drop it, as the null check below shows.
    first->m_pStartDot = new CDot(5, 0, 0);
    first->m_bStartReset = 0;
    // A global that outlives the single test, so it is reset before the command is expected to set
    // it.
    g_nEditKind = 0;
    Run(33340);
    EXPECT_TRUE(m_boxes.Texts().empty());
    EXPECT_EQ(m_view.GetInteractionState(), kEditStateCutAtPoint);
    EXPECT_EQ(g_nEditKind, kEditStateCutAtPoint);
    EXPECT_EQ(m_doc.m_pCutCurve, first);
    EXPECT_EQ(first->m_bCutMark, 1);
    EXPECT_EQ(first->m_bCurveSelected, 1);
    EXPECT_EQ(first->m_pStartDot, nullptr);
    EXPECT_EQ(m_view.GetStatusPaneText(1), GetLangText(1270));
    // Escape does not end it; a second cut command while it runs does nothing.
    m_doc.ClearSelection();
    EXPECT_EQ(m_view.GetInteractionState(), kEditStateCutAtPoint);
    // The selection has just been cleared, so a normal start of the command would ask for a curve.
    // No message means that the running state is looked at before the selection is.
    Run(33340);
    EXPECT_TRUE(m_boxes.Texts().empty());
    // A new job forgets the curve.
    m_doc.DeleteContents();
    EXPECT_EQ(m_doc.m_pCutCurve, nullptr);
    EXPECT_EQ(m_view.GetInteractionState(), kEditStateNone);
}

TEST_F(DocReplaceCommandsTest, ContourOnDeletedCurvesOnlyStillClearsTheSelection) {
    Add(MakeRectangle(0, 0, 50, 50))->m_bUsed = 1;
    CCompoundCurve* inner = Add(MakeRectangle(10, 10, 20, 20));
    inner->m_bUsed = 1;
    // Marked as an outer curve although it lies inside the other one. Deleted curves get no
    // parent, but their selection flags are cleared all the same.
    inner->m_bOuter = 1;
    SelectAllCurves();
    Run(33283);
    EXPECT_TRUE(Selection().empty());
    EXPECT_EQ(inner->m_pParent, nullptr);
    EXPECT_EQ(inner->m_bSelected, 0);
}

TEST_F(DocReplaceCommandsTest, ContourFindsTheHoles) {
    CCompoundCurve* outer = Add(MakeRectangle(0, 0, 50, 50));
    CCompoundCurve* hole = Add(MakeRectangle(10, 10, 20, 20));
    outer->BuildAreaPath();
    hole->BuildAreaPath();
    SelectAllCurves();
    Run(33283);
    // The square from 10 to 20 lies wholly inside the one from 0 to 50, so it becomes a hole and
    // names the outer curve as its parent.
    EXPECT_EQ(hole->m_pParent, outer);
    EXPECT_EQ(outer->m_bOuter, 1);
    EXPECT_EQ(hole->m_bOuter, 0);
    EXPECT_TRUE(Selection().empty());
}

TEST_F(DocReplaceCommandsTest, CircleFitSelectsEverythingFirstAndFitsOnOk) {
    FakeOpener opener;
    // Direction 1 fits columns and 0 fits rows; these two circles stand in a column, so 1 is
    // needed for a chain.
    m_card.m_Para.m_iCircleFitDir = 1;
    Add(MakeCircle(0, 0, 5));
    Add(MakeCircle(0, 10, 5));
    std::size_t selectedAtDialog = 0;
    opener.m_onCircleFit = [&] { selectedAtDialog = Selection().size(); };
    Run(33360);
    // Nothing was selected beforehand, so both circles must have been selected before the dialog
    // opened.
    EXPECT_EQ(selectedAtDialog, 2u);
    EXPECT_EQ(LiveCurves(m_doc).size(), 1u);
}

TEST_F(DocReplaceCommandsTest, CircleFitThatChangesNothing) {
    struct Case {
        const char* name;
        int direction;
        int answer;
        bool curves;
        int dialogs;
    };
    // With direction 0 the dialog is confirmed but finds no row. In an empty document the dialog
    // does not even open.
    const Case cases[] = {
        {"rows see a column as single circles", 0, IDOK, true, 1},
        {"cancelled", 1, IDCANCEL, true, 1},
        {"nothing to fit", 1, IDOK, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc.DeleteContents();
        // A fresh opener in each case, so its counters start at 0.
        FakeOpener opener;
        opener.m_nCircleFitAnswer = c.answer;
        m_card.m_Para.m_iCircleFitDir = c.direction;
        if (c.curves) {
            Add(MakeCircle(0, 0, 5));
            Add(MakeCircle(0, 10, 5));
        }
        Run(33360);
        EXPECT_EQ(opener.m_nCircleFit, c.dialogs);
        EXPECT_EQ(m_doc.m_arrCurves.GetSize(), c.curves ? 2 : 0);
        EXPECT_FALSE(m_doc.m_UndoStack.CanUndo());
    }
}

TEST_F(DocReplaceCommandsTest, WindowsOfOtherLayers) {
    {
        // The inner block ends this opener's life, and the commands after it run with none
        // registered.
        FakeOpener opener;
        Run(33342);
        Run(33342);
        EXPECT_EQ(opener.m_nCreated, 1);
        EXPECT_EQ(opener.m_nShown, 2);
        Run(33357);
        Run(33358);
        EXPECT_EQ(opener.m_nLargeMachine, 1);
        EXPECT_EQ(opener.m_nPlot, 1);
        // The cutter parameter dialog, with its log line.
        const std::size_t logged = LoggedTimes(230);
        Run(33017);
        EXPECT_EQ(opener.m_nCutterParameter, 1);
        // Exactly one more line than before the command; the absolute count depends on what else
        // the log holds.
        EXPECT_EQ(LoggedTimes(230), logged + 1);
        // The painter, large-machine and cutter windows, each on the document's card.
        EXPECT_EQ(opener.m_cards, std::vector<CNewMotionCard*>(3, &m_card));
        const std::string folder = CRuviRIDoc::GetProgramFolder().GetString();
        std::filesystem::create_directories(folder + "/Log");
        // The key list has to exist on disk, since the command checks for the file before it shows
        // it.
        std::ofstream(folder + "/Log/shortcut.txt") << "F5 start\n";
        // The log and the key list in the program's own window, titled as their menu items, the
        // log at its newest lines.
        Run(33341);
        Run(33350);
        using Shown = FakeOpener::Shown;
        EXPECT_EQ(opener.m_shown,
                  (std::vector<Shown>{{GetLangText(1310).GetString(), folder + "/Log/krv.log", true},
                                      {GetLangText(1465).GetString(), folder + "/Log/shortcut.txt", false}}));
        EXPECT_TRUE(opener.m_opened.empty()) << "no outside program is needed";
        EXPECT_TRUE(m_boxes.Texts().empty());
        // Without a window of its own the desktop's viewer is asked; when it cannot, a message says
        // so with the file.
        opener.m_bShowsText = false;
        Run(33350);
        EXPECT_EQ(opener.m_opened, (std::vector<std::string>{folder + "/Log/shortcut.txt"}));
        ASSERT_EQ(m_boxes.Texts().size(), 1u);
        EXPECT_EQ(m_boxes.Texts()[0], ruviri::FormatLangText(8609, folder + "/Log/shortcut.txt").GetString());
        m_boxes.Clear();
        opener.m_bShowsText = true;
        // A missing key list is said, not opened.
        std::filesystem::remove(folder + "/Log/shortcut.txt");
        Run(33350);
        // Still the two from above: the refused call was not recorded, and the missing file never
        // reached the opener.
        EXPECT_EQ(opener.m_shown.size(), 2u);
        ASSERT_EQ(m_boxes.Texts().size(), 1u);
        EXPECT_NE(m_boxes.Texts()[0].find(folder + "/Log/shortcut.txt"), std::string::npos)
            << m_boxes.Texts()[0];
        m_boxes.Clear();
        // The messages were cleared just before, so one from this command would fail the check for
        // an empty list further down.
        Run(33349);
    }
    // Without the main frame's opener no window opens and nothing fails; the log command says
    // that nothing can show the log.
    Run(33017);
    Run(33342);
    Run(33360);
    Run(33270);
    EXPECT_EQ(m_doc.m_pNestDemoDlg, nullptr);
    EXPECT_TRUE(m_boxes.Texts().empty());
    Run(33341);
    ASSERT_EQ(m_boxes.Texts().size(), 1u);
    EXPECT_NE(m_boxes.Texts()[0].find("krv.log"), std::string::npos);
}

TEST_F(DocReplaceCommandsTest, NestHandsTheUnselectedPartsAndTheSelectedSheetsToOneKeptDialog) {
    FakeOpener opener;
    // A plate with a hole and a deleted hole, a disc, a deleted part and a selected sheet.
    CCompoundCurve* plate = Add(MakeRectangle(0, 0, 100, 100));
    CCompoundCurve* hole = Add(MakeRectangle(10, 10, 20, 20));
    CCompoundCurve* deletedHole = Add(MakeRectangle(30, 30, 40, 40));
    CCompoundCurve* disc = Add(MakeCircle(200, 50, 20));
    CCompoundCurve* deleted = Add(MakeRectangle(300, 0, 350, 50));
    CCompoundCurve* sheet = Add(MakeRectangle(-500, -500, -100, -100));
    for (CCompoundCurve* outer : {plate, disc, deleted, sheet}) {
        outer->m_bOuter = 1;
    }
    // The links that the contour command would make are set by hand in both directions: the hole
    // names its parent and the plate lists the hole.
    for (CCompoundCurve* inner : {hole, deletedHole}) {
        inner->m_bOuter = 0;
        inner->m_pParent = plate;
        plate->m_aHoles.push_back(inner);
    }
    deletedHole->m_bUsed = 1;
    deleted->m_bUsed = 1;
    // Index 5 is the sheet. Selected outer curves are handed over as sheets, unselected ones as
    // parts.
    SelectCurve(5);
    // Each group starts with the outer curve and its live holes follow. The deleted hole is
    // missing from the plate's group, and the deleted part has no group at all.
    const FakeOpener::CurveGroups parts{{plate, hole}, {disc}};
    const FakeOpener::CurveGroups sheets{{sheet}};

    const std::size_t logged = LoggedTimes(67);
    // Both command numbers lead to the same dialog, and every run writes its log line, hence three
    // more lines.
    for (UINT id : {33270u, 33269u, 33270u}) {
        Run(id);
    }
    EXPECT_EQ(LoggedTimes(67), logged + 3);
    ASSERT_EQ(opener.m_nestDialogsPassed.size(), 3u);
    // Created on first use, then the same dialog every time.
    EXPECT_EQ(opener.m_nestDialogsPassed[0], nullptr);
    ASSERT_NE(m_doc.m_pNestDemoDlg, nullptr);
    EXPECT_EQ(opener.m_nestDialogsPassed[1], m_doc.m_pNestDemoDlg);
    EXPECT_EQ(opener.m_nestDialogsPassed[2], m_doc.m_pNestDemoDlg);
    EXPECT_EQ(opener.m_cards, std::vector<CNewMotionCard*>(3, &m_card)) << "the document's card";
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The fake empties the groups on each call, so equal contents three times mean that the
        // document collects them anew each time.
        EXPECT_EQ(opener.m_nestParts[i], parts);
        EXPECT_EQ(opener.m_nestSheets[i], sheets);
    }
    // A dialog that does not open leaves the kept one.
    QObject* kept = m_doc.m_pNestDemoDlg;
    opener.m_bNestOpens = false;
    Run(33270);
    // The null result must not overwrite the kept pointer, or the existing dialog would be lost to
    // the document.
    EXPECT_EQ(m_doc.m_pNestDemoDlg, kept);
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(DocReplaceCommandsTest, NestWithoutClosedPartsStillOpensTheDialog) {
    FakeOpener opener;
    // Marked as an outer curve but open, so it makes no part. The dialog is opened with two empty
    // lists all the same.
    Add(MakeCurve({{0, 0}, {10, 0}, {10, 10}}))->m_bOuter = 1;
    Run(33270);
    ASSERT_EQ(opener.m_nestParts.size(), 1u);
    EXPECT_TRUE(opener.m_nestParts[0].empty());
    EXPECT_TRUE(opener.m_nestSheets[0].empty());
    EXPECT_NE(m_doc.m_pNestDemoDlg, nullptr);
}

TEST(DocNestDialog, TheDocumentDeletesItsNestingDialogWhenItEnds) {
    // QPointer turns null when its object is destroyed, so the deletion can be checked without
    // touching a dangling pointer.
    QPointer<QObject> dialog;
    {
        // A local document instead of the fixture's, so that its destructor runs at the closing
        // brace, before the check.
        CRuviRIDoc doc;
        doc.m_pNestDemoDlg = new QObject;
        dialog = doc.m_pNestDemoDlg;
    }
    EXPECT_TRUE(dialog.isNull());
}

}  // namespace
