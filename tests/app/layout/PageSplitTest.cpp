// Splitting the job into feed pages: the page count, the cut pieces, whole parts per page and the
// curves the split destroys.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "app/document/RuviRIDoc.h"
#include "machine/card/NewMotionCard.h"
#include "tests/app/AppTestSupport.h"

using app_test::MakeCurve;
using app_test::MakeRectangle;
using app_test::VerticesOf;

namespace {

// Runs SplitJobIntoPages on a document with a motion card attached and checks the pages and curves
// it leaves behind. A test adds its curves through Add, splits, and reads the result back with
// XRange and PageOf, which work on vertices and on object identity. The card is reached both
// through the document and through the global g_pMotionCard, and its m_Para chooses between
// cutting curves and keeping parts whole, so a test sets it before the split. The last test leaves
// this fixture aside and drives RunSplitPagesTask with a recording document.
class PageSplit : public ::testing::Test {
protected:
    PageSplit() {
        g_pMotionCard = &m_card;
        m_doc.SetCard(&m_card);
    }
    // The body runs before the members are destroyed, so the global no longer points at m_card
    // when the card goes away.
    ~PageSplit() override { g_pMotionCard = nullptr; }

    // Builds the area path before the curve enters the document and takes m_iIndex from
    // AppendCurve's result. The returned pointer stays usable only as long as the split does not
    // cut that curve.
    CCompoundCurve* Add(CCompoundCurve* curve) {
        curve->BuildAreaPath();
        curve->m_iIndex = m_doc.AppendCurve(curve);
        return curve;
    }

    // The x range of the curve's vertices.
    static std::pair<double, double> XRange(const CCompoundCurve* curve) {
        // The limits start inverted so that the first vertex sets both. A curve without vertices
        // would return {1e300, -1e300}.
        double lo = 1e300;
        double hi = -1e300;
        for (const auto& [x, y] : VerticesOf(curve)) {
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
        return {lo, hi};
    }

    // Compares pointers, so it finds the object itself and not an equal shape. It returns the
    // first page that holds the curve, or -1 if no page does.
    int PageOf(const CCompoundCurve* curve) const {
        for (size_t k = 0; k < m_doc.m_arrPages.size(); ++k) {
            const CCurveGroup* page = m_doc.m_arrPages[k];
            for (int i = 0; i < page->GetCount(); ++i) {
                if (page->GetAt(i) == curve) {
                    return static_cast<int>(k);
                }
            }
        }
        return -1;
    }

    // Declared before m_doc, and so destroyed after it: the document holds a pointer to the card
    // for its whole life.
    CNewMotionCard m_card;
    CRuviRIDoc m_doc;
};

TEST_F(PageSplit, PageCountFollowsTheJobLength) {
    struct Case {
        double pageLength;
        size_t pages;  // 0: the job stays as it was
    };
    // The two rectangles make a job from x 0 to 1000. A length of 400 gives 2.5, rounded up to 3
    // pages; 500 divides evenly and gives 2, with no empty third page. A page as long as the job
    // or longer, zero, a negative value and NaN leave the job without pages.
    for (const Case& c : {Case{400.0, 3}, Case{500.0, 2}, Case{1000.0, 0}, Case{1500.0, 0}, Case{0.0, 0},
                          Case{-10.0, 0}, Case{std::nan(""), 0}}) {
        SCOPED_TRACE(c.pageLength);
        m_doc.DeleteContents();
        Add(MakeRectangle(0, 0, 10, 10));
        Add(MakeRectangle(990, 0, 1000, 10));
        m_doc.SplitJobIntoPages(c.pageLength);
        EXPECT_EQ(m_doc.m_arrPages.size(), c.pages);
        // Neither rectangle crosses a boundary at 400, 500 or 800, so the curve count stays at 2
        // whether or not pages are made.
        EXPECT_EQ(m_doc.m_arrCurves.GetSize(), 2);
        // The idle flag has to be set again on the paths that do nothing as well, not only after a
        // real split.
        EXPECT_EQ(g_bDocOpIdle, 1);
    }
}

TEST_F(PageSplit, ALineIsCutAtEveryBoundary) {
    CCompoundCurve* line = MakeCurve({{0, 5}, {1000, 5}});
    line->m_nLayer = 2;
    Add(line);
    m_doc.SplitJobIntoPages(400.0);
    ASSERT_EQ(m_doc.m_arrPages.size(), 3u);
    ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 3);
    // Boundaries at 400 and 800 leave a last piece of 200, shorter than a page.
    const std::pair<double, double> expected[] = {{0, 400}, {400, 800}, {800, 1000}};
    for (int i = 0; i < 3; ++i) {
        CCompoundCurve* piece = m_doc.m_arrCurves[i];
        const auto [lo, hi] = XRange(piece);
        EXPECT_NEAR(lo, expected[i].first, 1e-9);
        EXPECT_NEAR(hi, expected[i].second, 1e-9);
        // The pieces stand in the job in page order, so one counter serves as array position, page
        // number and m_iIndex.
        EXPECT_EQ(PageOf(piece), i);
        EXPECT_EQ(piece->m_iIndex, i);
        EXPECT_EQ(piece->m_iAuxB, 1);
        // A piece keeps the cutter of the curve it was cut from.
        EXPECT_EQ(piece->m_nLayer, 2);
        EXPECT_EQ(piece->m_aSegments.GetSize(), 0);
    }
    // Page feed lengths: to the next page's left edge, the last page its own width.
    EXPECT_NEAR(m_doc.m_arrPages[0]->m_dExtent, 400.0, 1e-9);
    EXPECT_NEAR(m_doc.m_arrPages[1]->m_dExtent, 400.0, 1e-9);
    EXPECT_NEAR(m_doc.m_arrPages[2]->m_dExtent, 200.0, 1e-9);
}

TEST_F(PageSplit, ARectangleJoinsItsFirstPagePiecesAcrossTheSeam) {
    // Pages are measured from the job's left edge, not from zero: the boundary lies at 100 + 400 =
    // 500. The outline crosses it twice, and the two stretches on either side of its start point
    // are joined, which leaves one piece for each page instead of three in all.
    Add(MakeRectangle(100, 0, 900, 50));
    m_doc.SplitJobIntoPages(400.0);
    ASSERT_EQ(m_doc.m_arrPages.size(), 2u);
    ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 2);
    CCompoundCurve* left = m_doc.m_arrCurves[0];
    CCompoundCurve* right = m_doc.m_arrCurves[1];
    EXPECT_EQ(PageOf(left), 0);
    EXPECT_EQ(PageOf(right), 1);
    const auto [leftLo, leftHi] = XRange(left);
    EXPECT_NEAR(leftLo, 100.0, 1e-9);
    EXPECT_NEAR(leftHi, 500.0, 1e-9);
    const auto [rightLo, rightHi] = XRange(right);
    EXPECT_NEAR(rightLo, 500.0, 1e-9);
    EXPECT_NEAR(rightHi, 900.0, 1e-9);
    // The joined piece runs from the top boundary crossing round the left side to the bottom one.
    const auto points = VerticesOf(left);
    ASSERT_GE(points.size(), 4u);
    EXPECT_NEAR(points.front().first, 500.0, 1e-9);
    EXPECT_NEAR(points.front().second, 50.0, 1e-9);
    EXPECT_NEAR(points.back().first, 500.0, 1e-9);
    EXPECT_NEAR(points.back().second, 0.0, 1e-9);
}

TEST_F(PageSplit, ACurveInsideOnePageStaysTheSameObject) {
    // Its range of 420 to 480 lies between the boundaries 400 and 800, hence page 1. The long line
    // only stretches the job to 1000.
    CCompoundCurve* small = Add(MakeRectangle(420, 0, 480, 10));
    Add(MakeCurve({{0, 100}, {1000, 100}}));
    m_doc.SplitJobIntoPages(400.0);
    ASSERT_EQ(m_doc.m_arrPages.size(), 3u);
    EXPECT_EQ(PageOf(small), 1);
    // PageOf has shown that the page holds the same pointer; the job's own curve list has to hold
    // it as well.
    bool found = false;
    for (INT_PTR i = 0; i < m_doc.m_arrCurves.GetSize(); ++i) {
        found = found || m_doc.m_arrCurves[i] == small;
    }
    EXPECT_TRUE(found);
}

TEST_F(PageSplit, ACurveOnTheLastBoundaryStaysInTheJob) {
    Add(MakeCurve({{0, 0}, {10, 0}}));
    // A vertical line on the job's right edge: its mid x is the last boundary.
    CCompoundCurve* edge = Add(MakeCurve({{1000, 0}, {1000, 50}}));
    // 1000 / 500 is exactly 2, one past the last page index. The edge line has to be held on page
    // 1, or it would belong to no page.
    m_doc.SplitJobIntoPages(500.0);
    ASSERT_EQ(m_doc.m_arrPages.size(), 2u);
    EXPECT_EQ(PageOf(edge), 1);
    EXPECT_EQ(m_doc.m_arrCurves.GetSize(), 2);
}

TEST_F(PageSplit, UndoAfterASplitThatDestroyedACurveDoesNothing) {
    CCompoundCurve* crossing = Add(MakeCurve({{0, 0}, {1000, 0}}));
    CCompoundCurve* other = Add(MakeRectangle(10, 10, 20, 20));
    // The records name a curve the split destroys and one that survives. The undo stack has to be
    // emptied as a whole, since a leftover record could lead to the destroyed line.
    m_doc.RecordMoveVertex(crossing, 0, 1.0, 0.0);
    m_doc.RecordMoveVertex(crossing, 1, -1.0, 0.0);
    m_doc.RecordMoveVertex(other, 0, 1.0, 1.0);
    ASSERT_TRUE(m_doc.m_UndoStack.CanUndo());
    CCompoundCurve* deleted = Add(MakeRectangle(30, 30, 40, 40));
    // Marks the curve as deleted while it still stands in the array; the split drops it.
    deleted->m_bUsed = 1;
    m_doc.SplitJobIntoPages(400.0);
    EXPECT_FALSE(m_doc.m_UndoStack.CanUndo());
    // Undo and redo change nothing (the address-sanitized run reports a read of a freed curve).
    std::vector<std::vector<std::pair<double, double>>> before;
    for (INT_PTR i = 0; i < m_doc.m_arrCurves.GetSize(); ++i) {
        before.push_back(VerticesOf(m_doc.m_arrCurves[i]));
    }
    m_doc.OnUndo();
    m_doc.OnRedo();
    // The three pieces of the line and the rectangle; the deleted curve is gone.
    ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 4);
    for (INT_PTR i = 0; i < m_doc.m_arrCurves.GetSize(); ++i) {
        EXPECT_EQ(VerticesOf(m_doc.m_arrCurves[i]), before[static_cast<size_t>(i)]) << "curve " << i;
    }
    EXPECT_FALSE(m_doc.m_UndoStack.CanUndo());
}

TEST_F(PageSplit, WholePartsArePackedIntoPages) {
    // In this mode no curve is cut. Part a fits in 0 to 400; b and c both end at 450 and move on
    // to page 1. The hole's own range of 110 to 120 would fit page 0, but it lies inside b and
    // follows it.
    m_card.m_Para.m_bNotCutPolyinPage = 1;
    CCompoundCurve* a = Add(MakeRectangle(0, 0, 300, 10));
    CCompoundCurve* b = Add(MakeRectangle(100, 20, 450, 30));
    CCompoundCurve* c = Add(MakeRectangle(350, 40, 450, 50));
    CCompoundCurve* hole = Add(MakeRectangle(110, 22, 120, 28));
    m_doc.SplitJobIntoPages(400.0);
    ASSERT_EQ(m_doc.m_arrPages.size(), 2u);
    EXPECT_EQ(PageOf(a), 0);
    EXPECT_EQ(PageOf(b), 1);
    EXPECT_EQ(PageOf(c), 1);
    EXPECT_EQ(PageOf(hole), 1);
    ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 4);
    EXPECT_EQ(m_doc.m_arrCurves[0], a);
    EXPECT_EQ(g_bDocOpIdle, 1);
}

TEST_F(PageSplit, APartWiderThanThePageChangesNothing) {
    // A part 500 wide cannot fit a page of 400 without being cut, so the split gives one message
    // and leaves the curve and the empty page list as they were.
    m_card.m_Para.m_bNotCutPolyinPage = 1;
    Add(MakeRectangle(0, 0, 500, 10));
    app_test::MessageBoxRecorder boxes;
    m_doc.SplitJobIntoPages(400.0);
    EXPECT_EQ(boxes.Texts().size(), 1u);
    EXPECT_TRUE(m_doc.m_arrPages.empty());
    EXPECT_EQ(m_doc.m_arrCurves.GetSize(), 1);
    EXPECT_EQ(g_bDocOpIdle, 1);
}

TEST(SplitPagesTask, NeedsADocumentAndRunsOneAtATime) {
    EXPECT_EQ(RunSplitPagesTask(nullptr, 400.0), 0);
    class Recorder : public app_test::StubCardDocument {
    public:
        void SplitJobIntoPages(double length) override {
            lengths.push_back(length);
            // Calls the task again from inside its own run. The inner call has to return 0 without
            // reaching SplitJobIntoPages, otherwise this would recurse and lengths would hold more
            // than one entry.
            nested = RunSplitPagesTask(this, length);
        }
        std::vector<double> lengths;
        // Starts at a value the test does not expect, so a 0 shows that the nested call was really
        // made.
        int nested = -1;
    } doc;
    EXPECT_EQ(RunSplitPagesTask(&doc, 250.0), 1);
    EXPECT_EQ(doc.lengths, std::vector<double>{250.0});
    EXPECT_EQ(doc.nested, 0);
    EXPECT_FALSE(g_bSplitPagesRunning);
}

}  // namespace
