// The automatic cut order of the per-head lists: nesting, strips, nearest neighbour, open curve
// entry and the uniform direction, with the lists' final order and cut numbers.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/machine/CardJobSupport.h"
#include "tests/machine/CardMotionSupport.h"

namespace {

using card_test::MotionFixture;
using job_test::JobDocument;
using job_test::MakeCircle;
using job_test::MakeCurve;
using job_test::MakeSquare;

// Runs AutoOrderCurves on a card whose job lists the tests fill by hand. A test adds curves in an
// order that differs from the expected one, calls the ordering and compares the list, and often
// the cut numbers, with the result. The document holds the curves, and the lists hold plain
// pointers to them.
class CutOrder : public MotionFixture {
protected:
    void SetUp() override {
        MotionFixture::SetUp();
        // Tool 0 makes head 1 an ordinary head ordered in strips; the punch and router tests put
        // tool 10 or 7 on a head to leave that path.
        card.m_Para.m_iCurrentTool[1] = 0;
        card.m_Para.m_bAutoOrderFunction = 1;
        card.m_pDoc = &doc;
    }
    void TearDown() override {
        // doc is a member of this fixture and is destroyed before the base part, so the card lets
        // go of it while it still exists.
        card.m_pDoc = nullptr;
        MotionFixture::TearDown();
    }

    // Passes the curve to the document and appends the same pointer to the list, so the order of
    // the Add calls is the file order. The returned pointer identifies the curve after the list
    // has been rearranged.
    CCompoundCurve* Add(int list, std::unique_ptr<CCompoundCurve> curve) {
        CCompoundCurve* raw = doc.Add(std::move(curve));
        card.m_arrJobCurves[list].push_back(raw);
        return raw;
    }
    std::vector<CCompoundCurve*>& List(int k) { return card.m_arrJobCurves[k]; }
    // Reads the numbers in the list's present order, so after an ordering the first number belongs
    // to the curve that is cut first, not to the one added first.
    std::vector<int> CutNumbers(int k) {
        std::vector<int> numbers;
        for (CCompoundCurve* curve : List(k))
            numbers.push_back(curve->Job().m_iCutNumber);
        return numbers;
    }

    JobDocument doc;
};

using Order = std::vector<CCompoundCurve*>;

// Both lists hold the same pair of positions, x = 500 before x = 10, so the flag alone explains
// the different results. List 1 is swapped to 10, 500.
TEST_F(CutOrder, AHeadWithItsManualOrderFlagKeepsItsFileOrderWhileAnotherIsOrdered) {
    CCompoundCurve* a = Add(0, MakeSquare(500, 10, 5));
    CCompoundCurve* b = Add(0, MakeSquare(10, 10, 5));
    CCompoundCurve* c = Add(1, MakeSquare(500, 10, 5, 1));
    CCompoundCurve* d = Add(1, MakeSquare(10, 10, 5, 1));
    card.m_bManualOrder[0] = 1;
    card.AutoOrderCurves();
    EXPECT_EQ(List(0), (Order{a, b}));
    // A list that is skipped gets no numbers either: -1 means unnumbered.
    EXPECT_EQ(CutNumbers(0), (std::vector<int>{-1, -1}));
    EXPECT_EQ(List(1), (Order{d, c}));
    EXPECT_EQ(CutNumbers(1), (std::vector<int>{1, 2}));
}

// The expected names run from the first curve cut to the last.
struct NestCase {
    int firstCutOut;
    std::vector<std::string> expected;
};

class NestedOrder : public CutOrder, public ::testing::WithParamInterface<NestCase> {};

// The curves lie three deep: the circle inside the square from 20 to 80, and that inside the
// square from 0 to 100. With the flag at 0 the cut runs from the innermost curve outwards. With 1
// just the outermost curve moves to the front, and the circle still precedes the square around it,
// so the result is not a plain reversal.
TEST_P(NestedOrder, InnerCurvesComeBeforeOrAfterTheirEnclosingCurve) {
    card.m_Para.m_bFirstCutOut = GetParam().firstCutOut;
    std::map<CCompoundCurve*, std::string> names;
    names[Add(0, MakeSquare(0, 0, 100))] = "outer";
    names[Add(0, MakeCircle(50, 50, 10))] = "circle";
    names[Add(0, MakeSquare(20, 20, 60))] = "inner";
    card.AutoOrderCurves();
    std::vector<std::string> order;
    for (CCompoundCurve* curve : List(0))
        order.push_back(names[curve]);
    EXPECT_EQ(order, GetParam().expected);
    for (CCompoundCurve* curve : List(0)) {
        // The links between enclosing and inner curves must be empty again after the call, so
        // nothing can follow them into a later job.
        EXPECT_EQ(curve->Job().m_pEnclosing, nullptr);
        EXPECT_TRUE(curve->Job().m_vecInner.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(FirstCutOut, NestedOrder,
                         ::testing::Values(NestCase{0, {"circle", "inner", "outer"}},
                                           NestCase{1, {"outer", "circle", "inner"}}));

// The outer squares at x = 0 and x = 300 are ordered and numbered between themselves as 1 and 2.
// Each hole goes directly before the square around it and keeps -1, so a reader of the numbers
// must expect gaps in the list.
TEST_F(CutOrder, TwoSeparateNestsKeepTheirOuterCurvesNumberedAndTheirHolesUnnumbered) {
    CCompoundCurve* left = Add(0, MakeSquare(0, 0, 50));
    CCompoundCurve* leftHole = Add(0, MakeSquare(10, 10, 10));
    CCompoundCurve* right = Add(0, MakeSquare(300, 0, 50));
    CCompoundCurve* rightHole = Add(0, MakeSquare(310, 10, 10));
    card.AutoOrderCurves();
    EXPECT_EQ(List(0), (Order{leftHole, left, rightHole, right}));
    EXPECT_EQ(CutNumbers(0), (std::vector<int>{-1, 1, -1, 2}));
}

// a at x = 0 and b at x = 99 share the first strip and are sorted by y, so b at 10 precedes a at
// 50. c at x = 100.1 falls into the second strip and comes last, although its y of 5 is the
// lowest.
TEST_F(CutOrder, AStripFromAHalfMillimetreExtentIs100MillimetresWide) {
    // Width 0.5 mm each: strips of 100 mm from x = 0.
    CCompoundCurve* a = Add(0, MakeCurve({{0, 50}, {0.5, 50}, {0.5, 50.5}}, true));
    CCompoundCurve* b = Add(0, MakeCurve({{99, 10}, {99.5, 10}, {99.5, 10.5}}, true));
    CCompoundCurve* c = Add(0, MakeCurve({{100.1, 5}, {100.6, 5}, {100.6, 5.5}}, true));
    card.AutoOrderCurves();
    EXPECT_EQ(List(0), (Order{b, a, c}));
    EXPECT_EQ(CutNumbers(0), (std::vector<int>{1, 2, 3}));
}

// The squares test both sides of the strip's edge at 1000. The one at x = 950 shares the strip
// with the wide curve and goes first, since its y of 10 is below 500. The one at x = 1010 is in
// the next strip and goes last despite y = 5. A strip of just 900 mm would put the wide curve
// first.
TEST_F(CutOrder, AStripFromA900MillimetreExtentIs1000MillimetresWide) {
    CCompoundCurve* wide = Add(0, MakeCurve({{0, 500}, {900, 500}, {900, 510}, {0, 510}}, true));
    CCompoundCurve* near = Add(0, MakeSquare(950, 10, 10));
    CCompoundCurve* far = Add(0, MakeSquare(1010, 5, 10));
    card.AutoOrderCurves();
    EXPECT_EQ(List(0), (Order{near, wide, far}));
}

// With direction 1 the strips lie above each other. The squares at y = 0 and y = 1 share a strip,
// so x decides and 10 precedes 300, while the square at y = 400 waits for its own strip although
// its x is the smallest.
TEST_F(CutOrder, StripsAcrossYAreSortedAlongX) {
    card.m_Para.m_iAutoOrderDir = 1;
    CCompoundCurve* rightLow = Add(0, MakeSquare(300, 0, 5));
    CCompoundCurve* leftLow = Add(0, MakeSquare(10, 1, 5));
    CCompoundCurve* high = Add(0, MakeSquare(5, 400, 5));
    card.AutoOrderCurves();
    EXPECT_EQ(List(0), (Order{leftLow, rightLow, high}));
}

// Three columns at x = 0, 200 and 400 hold two squares each. In mode 1 the first column runs from
// y = 10 to 100, the second back from 100 to 10 and the third up again, which saves the long
// return between columns.
TEST_F(CutOrder, AlternatingStripsRunTheMiddleStripBackwards) {
    card.m_Para.m_bAutoOrderSingleDir = 1;
    CCompoundCurve* a1 = Add(0, MakeSquare(0, 100, 5));
    CCompoundCurve* a0 = Add(0, MakeSquare(0, 10, 5));
    CCompoundCurve* b0 = Add(0, MakeSquare(200, 10, 5));
    CCompoundCurve* b1 = Add(0, MakeSquare(200, 100, 5));
    CCompoundCurve* c1 = Add(0, MakeSquare(400, 100, 5));
    CCompoundCurve* c0 = Add(0, MakeSquare(400, 10, 5));
    card.AutoOrderCurves();
    EXPECT_EQ(List(0), (Order{a0, a1, b1, b0, c0, c1}));
    EXPECT_EQ(CutNumbers(0), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    card.m_Para.m_bAutoOrderSingleDir = 0;
    // The second call starts from the list the first one left. Mode 0 runs each column upwards, so
    // just the middle pair changes places.
    card.AutoOrderCurves();
    EXPECT_EQ(List(0), (Order{a0, a1, b0, b1, c0, c1}));
}

// A head position on the x axis and the cutting order expected from there.
struct PunchCase {
    double headX;
    std::vector<int> expected;  // indexes of the punch curves at x = 100, 10, 50
};

class PunchOrder : public CutOrder, public ::testing::WithParamInterface<PunchCase> {};

// Tool 10 overrides the strip mode for its own head. From x = 0 the nearest square is always the
// next to the right: 10, 50, 100, or indexes 1, 2, 0. From x = 130 the walk runs back: 100, 50,
// 10, or indexes 0, 2, 1.
TEST_P(PunchOrder, APunchHeadIsOrderedByNearestNeighbourFromItsPositionWhileOthersAreInStrips) {
    card.m_Para.m_iCurrentTool[0] = 10;  // "PUNCH"
    card.m_Para.m_bAutoOrderSingleDir = 0;
    const Order punches{Add(0, MakeSquare(100, 0, 2)), Add(0, MakeSquare(10, 0, 2)),
                        Add(0, MakeSquare(50, 0, 2))};
    CCompoundCurve* stripHigh = Add(1, MakeSquare(0, 300, 5, 1));
    CCompoundCurve* stripLow = Add(1, MakeSquare(0, 10, 5, 1));
    card.SetXYPosition(GetParam().headX, 0.0);
    card.AutoOrderCurves();
    Order expected;
    for (int index : GetParam().expected)
        expected.push_back(punches[static_cast<std::size_t>(index)]);
    EXPECT_EQ(List(0), expected);
    EXPECT_EQ(CutNumbers(0), (std::vector<int>{1, 2, 3}));
    // Head 1 keeps tool 0, so its list is sorted by y within one strip, wherever the head stands.
    EXPECT_EQ(List(1), (Order{stripLow, stripHigh}));
    // The ordering must leave head 0 as the current head.
    EXPECT_EQ(card.GetCurrentHead(), 0);
}

INSTANTIATE_TEST_SUITE_P(HeadPosition, PunchOrder,
                         ::testing::Values(PunchCase{0.0, {1, 2, 0}}, PunchCase{130.0, {0, 2, 1}}));

// Mode 2 selects nearest neighbour for ordinary tools too. From x = 120 list 1 would begin with
// the square at 100; from the origin it begins with the one at 10, which tells the two starts
// apart.
TEST_F(CutOrder, OnlyTheFirstListTakenByNearestNeighbourStartsFromItsHead) {
    card.m_Para.m_bAutoOrderSingleDir = 2;
    // This single curve makes list 0 the first list taken, so that list 1 is no longer the one
    // that starts from its head.
    Add(0, MakeSquare(20, 0, 2));
    const Order second{Add(1, MakeSquare(100, 0, 2, 1)), Add(1, MakeSquare(10, 0, 2, 1))};
    card.SetXYPosition(120.0, 0.0);
    card.AutoOrderCurves();
    // List 1 starts from the origin although its head stands at x = 120.
    EXPECT_EQ(List(1), (Order{second[1], second[0]}));
}

// The settings that decide whether an open line may be entered at its far end, with the outcome.
struct EntryCase {
    int intest;
    int tool;
    int lock;
    bool reversed;
};

class OpenEntry : public CutOrder, public ::testing::WithParamInterface<EntryCase> {};

// The line runs from x = 100 to x = 10, so its end is the nearer one. Without m_bIntestMode it
// stays as drawn. With it the line is reversed, unless the tool is 1 and the curve's direction
// lock is set; with tool 0 the same lock has no effect.
TEST_P(OpenEntry, AnOpenLineWithTheNearerEndIsReversedOnlyWhenEitherEndMayStart) {
    const EntryCase& c = GetParam();
    card.m_Para.m_bAutoOrderSingleDir = 2;
    card.m_Para.m_bIntestMode = c.intest;
    card.m_Para.m_iCurrentTool[0] = c.tool;
    CCompoundCurve* line = Add(0, MakeCurve({{100, 0}, {10, 0}}, false));
    line->Job().m_iDirectionLock = c.lock;
    card.AutoOrderCurves();
    EXPECT_DOUBLE_EQ(line->GetFirstDot()->m_dX, c.reversed ? 10.0 : 100.0);
    // The mode must read the same after the ordering as before it.
    EXPECT_EQ(card.m_Para.m_bIntestMode, c.intest);
}

INSTANTIATE_TEST_SUITE_P(Modes, OpenEntry,
                         ::testing::Values(EntryCase{0, 0, 0, false}, EntryCase{1, 0, 0, true},
                                           EntryCase{1, 1, 1, false}, EntryCase{1, 1, 0, true},
                                           EntryCase{1, 0, 1, true}));

// The line from 200 to 5 counts with its end at 5, which beats the start at 20. Choosing it by
// that end also means reversing it, so that the cut begins there.
TEST_F(CutOrder, OpenCurvesAreMeasuredByTheirNearerEndWhenEitherEndMayStart) {
    card.m_Para.m_bAutoOrderSingleDir = 2;
    card.m_Para.m_bIntestMode = 1;
    CCompoundCurve* farStart = Add(0, MakeCurve({{200, 0}, {5, 0}}, false));
    CCompoundCurve* nearStart = Add(0, MakeCurve({{20, 0}, {30, 0}}, false));
    card.AutoOrderCurves();
    EXPECT_EQ(List(0), (Order{farStart, nearStart}));
    EXPECT_DOUBLE_EQ(farStart->GetFirstDot()->m_dX, 5.0);
}

// The same two lines with the mode left alone: now the starts count, and 20 beats 200.
TEST_F(CutOrder, OpenCurvesAreMeasuredByTheirStartOtherwise) {
    card.m_Para.m_bAutoOrderSingleDir = 2;
    CCompoundCurve* farStart = Add(0, MakeCurve({{200, 0}, {5, 0}}, false));
    CCompoundCurve* nearStart = Add(0, MakeCurve({{20, 0}, {30, 0}}, false));
    card.AutoOrderCurves();
    EXPECT_EQ(List(0), (Order{nearStart, farStart}));
}

// The curves go into the document and into no job list, so this step works on the document's
// curves and not on the lists.
TEST_F(CutOrder, TheUniformDirectionReversesLinesRunningBackwards) {
    card.m_Para.m_bOpenCurveUniformDir = 1;
    CCompoundCurve* back = doc.Add(MakeCurve({{10, 10}, {0, 10}}, false));
    // A drop of 0.00001 over 10 mm counts as level, so this line is not taken for one that runs
    // backwards.
    CCompoundCurve* almostFlat = doc.Add(MakeCurve({{0, 0}, {10, -0.00001}}, false));
    CCompoundCurve* square = doc.Add(MakeSquare(0, 0, 10));
    const int squareStart = static_cast<int>(square->GetFirstDot()->m_dX);
    card.AutoOrderCurves();
    EXPECT_DOUBLE_EQ(back->GetFirstDot()->m_dX, 0.0);
    EXPECT_DOUBLE_EQ(almostFlat->GetFirstDot()->m_dX, 0.0);
    // A closed curve keeps its start and its turning direction.
    EXPECT_EQ(static_cast<int>(square->GetFirstDot()->m_dX), squareStart);
    EXPECT_EQ(square->m_bCCW, 1);
}

// The inner line is cut first and ends at (90, 90), so the square's start moves to the corner
// closest to that point, (100, 100), and the travel between them stays short.
TEST_F(CutOrder, TheEnclosingCurveStartsNearTheEndOfItsLastInnerCurveWhenAsked) {
    card.m_Para.m_bChangeStPtOrder = 1;
    CCompoundCurve* outer = Add(0, MakeSquare(0, 0, 100));
    Add(0, MakeCurve({{40, 40}, {90, 90}}, false));
    card.AutoOrderCurves();
    EXPECT_DOUBLE_EQ(outer->GetFirstDot()->m_dX, 100.0);
    EXPECT_DOUBLE_EQ(outer->GetFirstDot()->m_dY, 100.0);
}

// An open and a closed curve without vertices have no start, end or extent to measure. They go
// through strips, alternating strips and nearest neighbour together with two ordinary curves.
TEST_F(CutOrder, CurvesWithoutVerticesDoNotFailInAnyMode) {
    for (int mode : {0, 1, 2}) {
        card.m_Para.m_bAutoOrderSingleDir = mode;
        // Clearing drops just the pointers; the curves of the earlier rounds stay in the document.
        for (auto& list : card.m_arrJobCurves)
            list.clear();
        auto empty = std::make_unique<CCompoundCurve>();
        empty->m_nLayer = 0;
        Add(0, std::move(empty));
        auto emptyClosed = std::make_unique<CCompoundCurve>();
        emptyClosed->m_bClosed = 1;
        Add(0, std::move(emptyClosed));
        Add(0, MakeSquare(10, 10, 10));
        Add(0, MakeCurve({{50, 0}, {60, 0}}, false));
        card.AutoOrderCurves();
        // All four curves must still be listed: the empty ones are neither dropped nor doubled.
        EXPECT_EQ(List(0).size(), 4u) << mode;
    }
}

// Both lists hold x = 500 before x = 10, which an ordering would swap. List 3 is left alone for
// what it is, and list 1 because its head has tool 7 while the router parameters are customised.
TEST_F(CutOrder, RegistrationMarksAndCustomisedRouterHeadsAreNotOrdered) {
    CCompoundCurve* m1 = Add(3, MakeSquare(500, 0, 2, 3));
    CCompoundCurve* m2 = Add(3, MakeSquare(10, 0, 2, 3));
    card.m_Para.m_iCurrentTool[1] = 7;
    card.m_Para.m_bRouterParameterCusomized = 1;
    CCompoundCurve* r1 = Add(1, MakeSquare(500, 0, 2, 1));
    CCompoundCurve* r2 = Add(1, MakeSquare(10, 0, 2, 1));
    card.AutoOrderCurves();
    EXPECT_EQ(List(3), (Order{m1, m2}));
    EXPECT_EQ(List(1), (Order{r1, r2}));
}

// List 5 has no head of its own index and looks at the manual flag of index 1, the second head.
// Clearing that flag and calling again orders the same list.
TEST_F(CutOrder, ListFiveIsOrderedWithTheSettingsOfHeadTwo) {
    card.m_bManualOrder[1] = 1;
    CCompoundCurve* a = Add(5, MakeSquare(500, 0, 2, 1));
    CCompoundCurve* b = Add(5, MakeSquare(10, 0, 2, 1));
    card.AutoOrderCurves();
    EXPECT_EQ(List(5), (Order{a, b}));
    card.m_bManualOrder[1] = 0;
    card.AutoOrderCurves();
    EXPECT_EQ(List(5), (Order{b, a}));
}

}  // namespace
