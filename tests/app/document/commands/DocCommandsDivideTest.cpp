// The document's division of curves by a drawn line, and the queue of a head's remaining jobs.
#include <gtest/gtest.h>

#include <memory>

#include "app/document/DocDisplayState.h"
#include "geometry/polyline/Polyline.h"
#include "tests/app/DocCommandTestSupport.h"

using app_test::DocCommandTest;
using app_test::MakeRectangle;

namespace {

// Checks how a drawn line replaces the curves it crosses with pieces, and how one head's uncut
// curves move from the page into the manual order list. The tests place rectangles with the
// fixture's Add, call the document directly, then read back the curve array, the pages and the
// undo stack. A curve is tracked in two places, its slot in m_arrCurves and its entry on a page,
// and the tests look at both. The queue tests also work on the global edit mode, which their own
// fixture resets.
class DivideCommandTest : public DocCommandTest {
protected:
    // Builds an open polyline at z = 0. A single point gives a polyline with one vertex and no
    // segment, which one test uses as a line that cannot divide.
    static std::unique_ptr<CPolyline> Line(std::initializer_list<std::pair<double, double>> points) {
        auto line = std::make_unique<CPolyline>();
        for (const auto& [x, y] : points)
            line->AddVertexXYZ(x, y, 0.0);
        return line;
    }
    // A divided or undone curve keeps its slot and changes only m_bUsed, so the array's size would
    // not show what is still on the drawing.
    int LiveCount() const {
        int live = 0;
        for (INT_PTR i = 0; i < m_doc.m_arrCurves.GetSize(); ++i)
            live += m_doc.m_arrCurves[i]->m_bUsed == 0 ? 1 : 0;
        return live;
    }
};

TEST_F(DivideCommandTest, TheCrossedCurvesGiveWayToTheirPiecesInOneUndoableStep) {
    CCompoundCurve* cut = Add(MakeRectangle(0, 0, 100, 40), 1);
    CCompoundCurve* missed = Add(MakeRectangle(200, 0, 240, 40, 1), 1);
    // The line x = 30 crosses both long edges of the first rectangle, leaving parts 30 and 70
    // wide. The second rectangle starts at x = 200, out of reach. With no area curve and no
    // selection, both were candidates.
    const std::vector<CCompoundCurve*> pieces =
        m_doc.DivideCurvesByPolyline(*Line({{30, -20}, {30, 60}}), nullptr);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(cut->m_bUsed, 1) << "the divided curve is taken away";
    EXPECT_EQ(missed->m_bUsed, 0);
    // Three live curves: the missed rectangle and the two pieces.
    EXPECT_EQ(LiveCount(), 3);
    for (CCompoundCurve* piece : pieces) {
        EXPECT_EQ(piece->m_bUsed, 0);
        EXPECT_EQ(piece->m_nLayer, 1);
        EXPECT_EQ(piece->m_pDoc, &m_doc);
        // A piece's m_iIndex must name its own slot in the array.
        EXPECT_EQ(m_doc.m_arrCurves[piece->m_iIndex], piece);
        bool onPage = false;
        for (int i = 0; i < m_doc.m_pCurPage->GetCount(); ++i)
            onPage = onPage || m_doc.m_pCurPage->GetAt(i) == piece;
        EXPECT_TRUE(onPage) << "the pieces are cut with the page";
    }
    // The pieces are still read after this undo: they are marked as used, not deleted, so the
    // pointers hold and Redo can bring them back.
    m_doc.m_UndoStack.Undo();
    EXPECT_EQ(cut->m_bUsed, 0) << "one undo gives the curve back";
    EXPECT_EQ(pieces[0]->m_bUsed, 1);
    EXPECT_EQ(pieces[1]->m_bUsed, 1);
    EXPECT_EQ(LiveCount(), 2);
    m_doc.m_UndoStack.Redo();
    EXPECT_EQ(cut->m_bUsed, 1);
    EXPECT_EQ(LiveCount(), 3);
}

TEST_F(DivideCommandTest, TheAreaCurveOrTheSelectionIsAllThatIsDivided) {
    CCompoundCurve* a = Add(MakeRectangle(0, 0, 100, 40), 0);
    CCompoundCurve* b = Add(MakeRectangle(0, 50, 100, 90, 1), 0);
    // Long enough to cross both rectangles (y 0 to 40 and 50 to 90), so only the selection can
    // keep the first one whole.
    const std::unique_ptr<CPolyline> across = Line({{30, -20}, {30, 120}});
    SelectCurve(1);
    EXPECT_EQ(m_doc.DivideCurvesByPolyline(*across, nullptr).size(), 2u);
    EXPECT_EQ(a->m_bUsed, 0) << "not selected";
    EXPECT_EQ(b->m_bUsed, 1);
    EXPECT_TRUE(m_doc.m_arrSelKind.GetSize() == 0) << "the divided selection is gone";
    // The selection is now empty, so the area curve alone decides. A result of 2 means that
    // nothing but this curve was divided.
    EXPECT_EQ(m_doc.DivideCurvesByPolyline(*across, a).size(), 2u);
    EXPECT_EQ(a->m_bUsed, 1);
}

TEST_F(DivideCommandTest, ThePiecesStayOnThePageOfTheirCurve) {
    CCompoundCurve* first = Add(MakeRectangle(0, 0, 100, 40), 0);
    auto* second = new CCurveGroup;
    m_doc.m_arrPages.push_back(second);
    // The current page is now a different one from the page that holds the curve, so pieces put on
    // the current page would show up here.
    m_doc.m_pCurPage = second;
    const std::vector<CCompoundCurve*> pieces =
        m_doc.DivideCurvesByPolyline(*Line({{30, -20}, {30, 60}}), first);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(second->GetCount(), 0);
    CCurveGroup* page = m_doc.m_arrPages.front();
    // The divided curve stays listed on its page at position 0, and the pieces follow it in the
    // order they were returned.
    ASSERT_EQ(page->GetCount(), 3);
    EXPECT_EQ(page->GetAt(1), pieces[0]);
    EXPECT_EQ(page->GetAt(2), pieces[1]);
}

// A job without pages gets them after the division, with every piece on one page exactly once.
TEST_F(DivideCommandTest, AJobWithoutPagesGetsThemWithEachPieceOnce) {
    Add(MakeRectangle(0, 0, 100, 40), 0);
    Add(MakeRectangle(0, 100, 100, 140), 0);
    for (CCurveGroup* page : m_doc.m_arrPages)
        delete page;
    // The array and the current page pointer must both be emptied, since they still refer to the
    // deleted pages.
    m_doc.m_arrPages.clear();
    m_doc.m_pCurPage = nullptr;
    const std::vector<CCompoundCurve*> pieces =
        m_doc.DivideCurvesByPolyline(*Line({{30, -20}, {30, 160}}), nullptr);
    ASSERT_EQ(pieces.size(), 4u);
    ASSERT_FALSE(m_doc.m_arrPages.empty());
    for (CCompoundCurve* piece : pieces) {
        // Counted over all pages, so a piece listed twice, on one page or on two, fails as surely
        // as a missing one.
        int found = 0;
        for (CCurveGroup* page : m_doc.m_arrPages)
            for (int i = 0; i < page->GetCount(); ++i)
                found += page->GetAt(i) == piece ? 1 : 0;
        EXPECT_EQ(found, 1);
    }
}

TEST_F(DivideCommandTest, ALineThatDividesNothingRecordsNothing) {
    Add(MakeRectangle(0, 0, 100, 40), 0);
    // Runs 10 above the rectangle's top edge at y = 40.
    EXPECT_TRUE(m_doc.DivideCurvesByPolyline(*Line({{-10, 50}, {110, 50}}), nullptr).empty());
    EXPECT_TRUE(m_doc.DivideCurvesByPolyline(*Line({{30, -20}, {30, 20}}), nullptr).empty()) << "ends inside";
    // One point makes no segment.
    EXPECT_TRUE(m_doc.DivideCurvesByPolyline(*Line({{30, -20}}), nullptr).empty());
    EXPECT_FALSE(m_doc.m_UndoStack.CanUndo());
    EXPECT_EQ(LiveCount(), 1);
}

// --- The queue of a head's remaining jobs ----------------------------------------------------

class JobQueueTest : public DocCommandTest {
protected:
    // The mode is a global that outlives the fixture. Left at 8, it would fail the next test that
    // expects 0.
    void TearDown() override { g_iEditMode = 0; }
};

TEST_F(JobQueueTest, TheHeadsRemainingCurvesLeaveThePageForTheManualOrder) {
    CCompoundCurve* first = Add(MakeRectangle(0, 0, 10, 10), 1);
    CCompoundCurve* other = Add(MakeRectangle(20, 0, 30, 10, 1), 0);
    CCompoundCurve* done = Add(MakeRectangle(40, 0, 50, 10, 2), 1);
    CCompoundCurve* last = Add(MakeRectangle(60, 0, 70, 10, 3), 1);
    // A nonzero run mark makes this curve count as cut.
    done->m_iRunMark = 3;
    // Starts at 0 so that the 1 expected below can only come from the call.
    m_card.m_bManualOrder[1] = 0;
    // On success the result is the number of curves queued: head 1 has three, less the cut one.
    EXPECT_EQ(m_doc.QueueHeadRemainingJobs(1), 2);
    ASSERT_EQ(m_doc.m_listManualOrder.GetSize(), 2);
    EXPECT_EQ(m_doc.m_listManualOrder[0], first) << "in the page's order, the cut curve left out";
    EXPECT_EQ(m_doc.m_listManualOrder[1], last);
    // Numbers start at 1 and follow the queue, not the curves' slots: the last curve sits in slot
    // 3 and gets 2.
    EXPECT_EQ(first->m_nNumber, 1);
    EXPECT_EQ(last->m_nNumber, 2);
    // The cut curve is not queued, so it stays on the page where a save finds it.
    ASSERT_EQ(m_doc.m_pCurPage->GetCount(), 2);
    EXPECT_EQ(m_doc.m_pCurPage->GetAt(0), other) << "the other head's curve stays";
    EXPECT_EQ(m_doc.m_pCurPage->GetAt(1), done) << "the cut curve stays";
    EXPECT_EQ(g_iEditMode, 8);
    EXPECT_EQ(m_card.m_bManualOrder[1], 1) << "the head keeps the operator's order";
    // The order chosen ends the mode with every curve back on the page.
    m_doc.AppendManualOrderToPage();
    EXPECT_EQ(m_doc.m_pCurPage->GetCount(), 4);
}

TEST_F(JobQueueTest, AHeadOutsideTheBarsHeadsOrWithoutJobsQueuesNothing) {
    Add(MakeRectangle(0, 0, 10, 10), 1);
    struct Case {
        int head;
        int result;
    };
    // Heads run from 0 to 2 here, so -1 and 3 are no heads at all, while 0 and 2 exist but own no
    // curve.
    for (const Case& c : {Case{-1, CRuviRIDoc::kQueueNoHead}, Case{3, CRuviRIDoc::kQueueNoHead},
                          Case{0, CRuviRIDoc::kQueueNoJob}, Case{2, CRuviRIDoc::kQueueNoJob}}) {
        EXPECT_EQ(m_doc.QueueHeadRemainingJobs(c.head), c.result) << "head " << c.head;
        // A refused call must leave the mode and the page as they were.
        EXPECT_EQ(g_iEditMode, 0);
        EXPECT_EQ(m_doc.m_pCurPage->GetCount(), 1);
    }
    m_doc.m_pCurPage = nullptr;
    // Head 1 still has its curve in the array, but jobs are gathered from the page, so without one
    // there are none.
    EXPECT_EQ(m_doc.QueueHeadRemainingJobs(1), CRuviRIDoc::kQueueNoJob) << "no page, no jobs";
}

}  // namespace
