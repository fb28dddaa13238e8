// Entity lists into job curves (process values, offset outline, pages, freed entities) and the
// standard shapes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <deque>
#include <memory>
#include <thread>

#include "app/document/RuviRIDoc.h"
#include "app/operator/Prompt.h"
#include "base/LangTable.h"
#include "machine/card/NewMotionCard.h"
#include "tests/app/AppTestSupport.h"

using namespace app_test;

namespace {

// CountedLine's constructor raises this process-wide count and its destructor lowers it, so a test
// that reads it sets it to zero first.
int g_linesAlive = 0;

// A line that counts its living instances, so a test sees the list's entities freed.
class CountedLine : public CLine {
public:
    CountedLine(double x1, double y1, double x2, double y2) : CLine(x1, y1, x2, y2) { ++g_linesAlive; }
    ~CountedLine() override { --g_linesAlive; }
};

// Gives each test a fresh document tied to a card whose depth and speed parameters all differ, so
// an expected value tells which parameter a curve took. The card is also published through
// g_pMotionCard for the length of the test.
class Shapes : public ::testing::Test {
protected:
    Shapes() {
        m_card.m_Para.m_dMaterialThickness = 3.0;
        // Lies above the thickness of 3.0, so the lowering to the thickness shows up in
        // HeadTakesItsProcessValues.
        m_card.m_Para.m_dTotalDepth_general = 5.0;
        m_card.m_Para.m_dStepDepth_general = 1.5;
        m_card.m_Para.m_dLastDepth_general = 0.4;
        m_card.m_Para.m_bEnableLastDepth_general = 1;
        m_card.m_Para.m_dCutterradius = 2.5;
        m_card.m_Para.m_dStepDepth = 0.7;
        m_card.m_Para.m_dCuttingSpeedX[2] = 120.0;
        g_pMotionCard = &m_card;
        m_doc.SetCard(&m_card);
    }
    // The body runs before the members are destroyed, so the global pointer is cleared while
    // m_card still exists. Dropping the handler keeps one test's queued answers from reaching the
    // next.
    ~Shapes() override {
        g_pMotionCard = nullptr;
        SetPromptHandler({});
    }

    // The four lines run end to start around a closed 10 by 10 square. They are raw allocations,
    // so the list must go to a call that takes the entities over.
    static std::vector<CEntity*> Square() {
        return {new CLine(0, 0, 10, 0), new CLine(10, 0, 10, 10), new CLine(10, 10, 0, 10),
                new CLine(0, 10, 0, 0)};
    }

    // Installs a handler that gives one answer per prompt, in order. The queue is held by a shared
    // pointer because it must outlive this call, and copies of the handler then draw from the same
    // queue.
    void Answer(std::deque<CString> answers) {
        auto queue = std::make_shared<std::deque<CString>>(std::move(answers));
        SetPromptHandler([queue](const CString&, bool) {
            PromptAnswer answer;
            // With the queue used up, the answer goes back as constructed, which the prompting
            // code takes as a cancel.
            if (!queue->empty()) {
                answer.accepted = true;
                answer.text = queue->front();
                queue->pop_front();
            }
            return answer;
        });
    }

    // Declared before m_doc, which keeps a pointer to it: members are destroyed in reverse order,
    // so the document goes first.
    CNewMotionCard m_card;
    CRuviRIDoc m_doc;
};

TEST_F(Shapes, CutterOutsideTheHeadsKeepsItsValueAndTakesNoDepths) {
    for (int cutter : {5, -1, 99}) {
        SCOPED_TRACE(cutter);
        CCompoundCurve* curve = m_doc.AddCompoundCurve(Square(), cutter, 0.0, false, 0.0);
        ASSERT_NE(curve, nullptr);
        // The number is stored as given, even though no head's process values are taken for it.
        EXPECT_EQ(curve->m_nLayer, cutter);
        EXPECT_EQ(curve->m_dSpeed1, 0.0);
        EXPECT_EQ(curve->m_dSpeed2, 0.0);
        EXPECT_EQ(curve->m_dCutterValue, 0.0);
    }
}

TEST_F(Shapes, HeadTakesItsProcessValues) {
    // Without the general settings: the thickness throughout.
    CCompoundCurve* plain = m_doc.AddCompoundCurve(Square(), 2, 0.0, false, 0.0);
    // Despite their names, these fields receive depths here: the first two take the thickness of
    // 3.0, and the third, the last depth, stays 0. Only m_dCutterValue is a speed, read from
    // m_dCuttingSpeedX at the cutter's index, 2.
    EXPECT_DOUBLE_EQ(plain->m_dSpeed1, 3.0);
    EXPECT_DOUBLE_EQ(plain->m_dSpeed2, 3.0);
    EXPECT_DOUBLE_EQ(plain->m_dSpeed3, 0.0);
    EXPECT_DOUBLE_EQ(plain->m_dCutterValue, 120.0);
    EXPECT_DOUBLE_EQ(m_card.m_Para.m_dTotalDepth_general, 5.0);

    // Under the general settings a total depth above the thickness is lowered for good.
    m_card.m_Para.m_bCustomizedPathParas = 1;
    CCompoundCurve* general = m_doc.AddCompoundCurve(Square(), 2, 0.0, false, 0.0);
    // The lowering is written back to the card's own parameter, 5.0 to 3.0, so later curves start
    // from the lowered value.
    EXPECT_DOUBLE_EQ(m_card.m_Para.m_dTotalDepth_general, 3.0);
    EXPECT_DOUBLE_EQ(general->m_dSpeed1, 3.0);
    EXPECT_DOUBLE_EQ(general->m_dSpeed2, 1.5);
    // The last depth of 0.4 arrives because m_bEnableLastDepth_general is set in the fixture.
    EXPECT_DOUBLE_EQ(general->m_dSpeed3, 0.4);
    EXPECT_DOUBLE_EQ(general->m_dSpeed4, 2.5);

    // The twin takes the infill step and enters no list.
    CCompoundCurve* made = CRuviRIDoc::MakeCompoundCurve(&m_doc, Square(), 2, 0.0, false, 0.0);
    ASSERT_NE(made, nullptr);
    // The general settings are still on, yet the step is m_dStepDepth, 0.7, and not the general
    // 1.5.
    EXPECT_DOUBLE_EQ(made->m_dSpeed2, 0.7);
    // Only the two curves added above are listed; the made one belongs to the caller, hence the
    // delete.
    EXPECT_EQ(m_doc.m_arrCurves.GetSize(), 2);
    delete made;
    CCompoundCurve* noHead = CRuviRIDoc::MakeCompoundCurve(&m_doc, Square(), 7, 0.0, false, 0.0);
    // Unlike AddCompoundCurve, which keeps an unknown cutter number, this call leaves the layer
    // untouched.
    EXPECT_EQ(noHead->m_nLayer, -1);  // the curve's default
    delete noHead;

    // A V-cut head with the inclined mode.
    m_card.m_Para.m_iCurrentTool[1] = 1;
    m_card.m_Para.m_bClinedAngleMode = 1;
    EXPECT_EQ(m_doc.AddCompoundCurve(Square(), 1, 0.0, false, 0.0)->m_bInclined, 1);
}

TEST_F(Shapes, OffsetOutlineOnlyAboveOneHundredthOfAMillimetre) {
    // The limit itself is excluded: an offset of exactly 0.01 gives no outline, while 0.011 does.
    EXPECT_EQ(m_doc.AddCompoundCurve(Square(), -1, 0.01, false, 0.0)->GetOffsetOutline().GetSize(), 0);
    EXPECT_GT(m_doc.AddCompoundCurve(Square(), -1, 0.011, false, 0.0)->GetOffsetOutline().GetSize(), 0);
}

TEST_F(Shapes, FirstCurveOfAPagelessDocumentMakesOnePage) {
    ASSERT_TRUE(m_doc.m_arrPages.empty());
    CCompoundCurve* first = m_doc.AddCompoundCurve(Square(), -1, 0.0, false, 0.0);
    CCompoundCurve* second = m_doc.AddCompoundCurve(Square(), -1, 0.0, false, 0.0);
    ASSERT_EQ(m_doc.m_arrPages.size(), 1u);
    ASSERT_EQ(m_doc.m_arrPages[0]->GetCount(), 2);
    EXPECT_EQ(m_doc.m_arrPages[0]->GetAt(0), first);
    EXPECT_EQ(m_doc.m_arrPages[0]->GetAt(1), second);
    EXPECT_EQ(first->m_iAuxB, 1);
    // The index counts from zero and matches the curve's place on the page.
    EXPECT_EQ(second->m_iIndex, 1);
}

TEST_F(Shapes, TheEntityListIsFreedAndEmptied) {
    g_linesAlive = 0;
    // The null between the lines must be skipped without breaking the chain, so only two entities
    // are alive.
    std::vector<CEntity*> list{new CountedLine(0, 0, 10, 0), nullptr, new CountedLine(10, 0, 10, 10)};
    ASSERT_EQ(g_linesAlive, 2);
    CCompoundCurve* curve = m_doc.AddCompoundCurve(std::move(list), -1, 0.0, false, 0.0);
    ASSERT_NE(curve, nullptr);
    EXPECT_TRUE(list.empty());  // NOLINT(bugprone-use-after-move): the call takes the list over
    EXPECT_EQ(g_linesAlive, 0);
    EXPECT_EQ(curve->m_aSegments.GetSize(), 0);
    // The end of the first line and the start of the second, (10, 0), are stored once: (0, 0),
    // (10, 0), (10, 10).
    EXPECT_EQ(curve->m_aVertices.GetSize(), 3);
    // An empty list, or one of nulls only, changes nothing.
    EXPECT_EQ(m_doc.AddCompoundCurve({}, -1, 0.0, false, 0.0), nullptr);
    EXPECT_EQ(m_doc.AddCompoundCurve({nullptr, nullptr}, -1, 0.0, false, 0.0), nullptr);
    EXPECT_EQ(m_doc.m_arrCurves.GetSize(), 1);
}

TEST_F(Shapes, NearlyRoundEllipseIsACircle) {
    // The radii differ by only 0.005, so one circle results, with the first radius, 10, rather
    // than a mean.
    m_doc.AddEllipseShape(0, 0, 10, 10.005);
    ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 1);
    CCompoundCurve* circle = m_doc.m_arrCurves[0];
    EXPECT_EQ(circle->m_bCircle, 1);
    EXPECT_DOUBLE_EQ(circle->m_dRadius, 10.0);
    m_doc.AddEllipseShape(0, 0, 20, 10);
    ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 2);
    CCompoundCurve* ellipse = m_doc.m_arrCurves[1];
    // The arguments are half-axes, so 20 and 10 give a box of 40 by 20.
    EXPECT_NEAR(ellipse->m_box.GetWidth(), 40.0, 0.05);
    EXPECT_NEAR(ellipse->m_box.GetHeight(), 20.0, 0.05);
}

TEST_F(Shapes, RingOfCloseRadiiIsOneCircleElseAGroupedPair) {
    // A gap of 0.15 collapses to a single circle, which keeps the smaller radius.
    m_doc.AddRingShape(0, 0, 10, 10.15);
    ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 1);
    EXPECT_DOUBLE_EQ(m_doc.m_arrCurves[0]->m_dRadius, 10.0);

    m_doc.AddRingShape(0, 0, 10, 20);
    ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 3);
    CCompoundCurve* small = m_doc.m_arrCurves[1];
    CCompoundCurve* large = m_doc.m_arrCurves[2];
    EXPECT_EQ(small->m_bInGroup, 1);
    ASSERT_EQ(small->m_aiBoxLock.GetSize(), 1);
    // Each curve of the pair stores its partner's index in m_arrCurves: the small one at 1 holds
    // 2, the large one at 2 holds 1.
    EXPECT_EQ(small->m_aiBoxLock[0], 2);
    EXPECT_EQ(large->m_aiBoxLock[0], 1);
    // The small circle's original box spans the whole group, so it reaches to 20, the large
    // radius, and not to its own 10.
    EXPECT_DOUBLE_EQ(small->m_boxOriginal.m_dMinX, -20.0);
    EXPECT_DOUBLE_EQ(small->m_boxOriginal.m_dMaxY, 20.0);
    EXPECT_EQ(small->m_pParent, large);
    EXPECT_EQ(small->m_bOuter, 0);
}

TEST_F(Shapes, GridLineCounts) {
    // One column and one row have no inner lines, which leaves just the closed frame.
    m_doc.AddGridShape(0, 0, 10, 10, 1, 1);
    ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 1);
    EXPECT_EQ(m_doc.m_arrCurves[0]->m_bClosed, 1);

    // The inner lines end on the frame: only the all-points test takes them as inside.
    m_card.m_Para.m_bRecoInoutPrecisely = 1;
    // A second document starts with an empty list, so the indices below count from zero.
    CRuviRIDoc grid;
    grid.SetCard(&m_card);
    grid.AddGridShape(30, 20, 10, 10, 3, 2);
    // Three columns need two inner verticals and two rows one inner horizontal; with the frame
    // that makes 4 curves.
    ASSERT_EQ(grid.m_arrCurves.GetSize(), 4);
    // One horizontal line at y = 10, two vertical ones at x = 20 and 10, then the frame.
    EXPECT_EQ(VerticesOf(grid.m_arrCurves[0]).front(), std::make_pair(30.0, 10.0));
    EXPECT_EQ(VerticesOf(grid.m_arrCurves[1]).front(), std::make_pair(20.0, 20.0));
    EXPECT_EQ(VerticesOf(grid.m_arrCurves[2]).front(), std::make_pair(10.0, 20.0));
    EXPECT_EQ(grid.m_arrCurves[3]->m_bClosed, 1);
    // Cells of 10 by 10 make a frame of 30 by 20, so its length is 2 * (30 + 20) = 100.
    EXPECT_NEAR(grid.m_arrCurves[3]->GetLength(), 100.0, 1e-9);
    // The inner lines lie in the frame.
    EXPECT_EQ(grid.m_arrCurves[0]->m_pParent, grid.m_arrCurves[3]);
}

TEST_F(Shapes, SmallSizesAreRefusedWithOneMessage) {
    // Has to exist before the calls, as it collects the messages they raise.
    MessageBoxRecorder boxes;
    m_doc.AddLineShape(0, 0, 0.05, 0);
    m_doc.AddRectangleShape(0, 0, 0.05, 0.05);
    // One half-axis that is too small is enough for a refusal, although the other is 10.
    m_doc.AddEllipseShape(0, 0, 10, 0.05);
    m_doc.AddRingShape(0, 0, 0.05, 10);
    EXPECT_EQ(m_doc.m_arrCurves.GetSize(), 0);
    // Each of the four refused calls raises a message of its own.
    ASSERT_EQ(boxes.Texts().size(), 4u);
    EXPECT_EQ(boxes.Texts()[0], std::string(GetLangText(703).GetString()));
}

TEST_F(Shapes, PromptedShapesSitAtTheReferencePoint) {
    m_card.m_dRefPointX = 100.0;
    m_card.m_dRefPointY = 50.0;
    // Width comes first, then height, so from the reference point (100, 50) the box runs to (120,
    // 60).
    Answer({"20", "10"});
    m_doc.PromptRectangle();
    ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 1);
    const CBox3D box = m_doc.m_arrCurves[0]->m_box;
    EXPECT_DOUBLE_EQ(box.m_dMinX, 100.0);
    EXPECT_DOUBLE_EQ(box.m_dMinY, 50.0);
    EXPECT_DOUBLE_EQ(box.m_dMaxX, 120.0);
    EXPECT_DOUBLE_EQ(box.m_dMaxY, 60.0);

    // A length below 1 mm is refused; a cancelled prompt ends silently.
    MessageBoxRecorder boxes;
    // One answer is enough, because the length is refused before an angle is needed.
    Answer({"0.5"});
    m_doc.PromptLine();
    Answer({});
    m_doc.PromptEllipse();
    EXPECT_EQ(m_doc.m_arrCurves.GetSize(), 1);
    // The one message comes from the refused line; the cancelled ellipse adds none.
    EXPECT_EQ(boxes.Texts().size(), 1u);

    // Length 30 at 90 degrees from (100, 50) ends at (100, 80). The comparison needs a tolerance
    // because the cosine of 90 degrees does not come out as exactly zero.
    Answer({"30", "90"});
    m_doc.PromptLine();
    ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 2);
    const auto points = VerticesOf(m_doc.m_arrCurves[1]);
    EXPECT_NEAR(points.back().first, 100.0, 1e-9);
    EXPECT_NEAR(points.back().second, 80.0, 1e-9);
}

TEST_F(Shapes, DynamicShapeStartsTheControlPointCurve) {
    EXPECT_TRUE(m_doc.BeginDynamicShape());
    EXPECT_EQ(m_doc.m_DynamicDraw.m_nDrawType, 4);
    EXPECT_NE(m_doc.m_DynamicDraw.m_pCtrlCurve, nullptr);
}

}  // namespace

TEST_F(Shapes, AMeasuredCurveEntersFromAWorkerUnderTheDocumentsLocks) {
    EXPECT_EQ(m_doc.GetCurveListLock(), &g_csPageData);
    // Atomic because it is read while the worker may be writing it. The plain curve pointer is
    // read only after the join.
    std::atomic<bool> added{false};
    CCompoundCurve* curve = nullptr;
    {
        // The view draws the lists under the page lock: the worker waits for it.
        CSemaphoreLock drawing(&g_csPageData);
        std::thread worker([&] {
            curve = m_doc.AddMeasuredCurve({new CArc(50, 60, 0, 20, 0, 360)}, 0.0, true, 20.0);
            added = true;
        });
        // Gives the worker time to reach the lock. If it starts late, the check below still passes
        // but proves less.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(added);
        // Must come before the join: the worker waits for this lock, so joining while holding it
        // would never end.
        drawing.Unlock();
        worker.join();
    }
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(m_doc.m_arrCurves.GetSize(), 1);
    EXPECT_EQ(curve->m_nLayer, -1);
    // A single arc from 0 to 360 degrees is recognised as a circle and keeps its radius of 20.
    EXPECT_EQ(curve->m_bCircle, 1);
    EXPECT_DOUBLE_EQ(curve->m_dRadius, 20.0);
    const CBox3D box = curve->GetBoundingRect(true);
    // Centre (50, 60) and radius 20 give 50 - 20 = 30 and 60 + 20 = 80.
    EXPECT_NEAR(box.m_dMinX, 30.0, 0.01);
    EXPECT_NEAR(box.m_dMaxY, 80.0, 0.01);
}
