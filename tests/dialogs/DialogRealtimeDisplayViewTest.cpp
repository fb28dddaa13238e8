// A running projection display draws its grid into the main view's picture, unmapped, in table
// millimetres; a display that is not running draws nothing there. The view deletes the display.
#include <gtest/gtest.h>

#include <QTest>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

#include "app/document/DocDisplayState.h"
#include "app/document/RuviRIDoc.h"
#include "dialogs/DialogRealtimeDisplay.h"
#include "machine/card/NewMotionCard.h"
#include "tests/support/TestSupport.h"
#include "tests/view/GLTestSupport.h"
#include "view/RuviRIView.h"

namespace {

// The number of pixels whose three channels are all above 200 (the grid is white).
int WhitePixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += c.red() > 200 && c.green() > 200 && c.blue() > 200;
        }
    return count;
}

// A document with the main view shown on it, and the card's document set to it (the display reads
// the document through the card).
class ProjectionInMainView : public ::testing::Test {
protected:
    void SetUp() override {
        ruviri::test::CopyDefaultData();
        g_bDocReady = 1;
        document = std::make_unique<CRuviRIDoc>();
        view = std::make_unique<CRuviRIView>();
        document->AddView(view.get());
        // The view's card, as its first update hands it over: the document lays out on its table.
        document->SetCard(&view->Card());
        ASSERT_NE(g_pMotionCard, nullptr);
    }
    void ShowView() {
        view->resize(800, 560);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        g_pMotionCard->m_pDoc = document.get();
    }
    void TearDown() override {
        if (g_pMotionCard != nullptr)
            g_pMotionCard->m_pDoc = nullptr;
        if (view != nullptr) {
            // Taken off the view, the document gives back the card the view owns before the view ends.
            document->SetCard(nullptr);
            document->RemoveView(view.get());
        }
        view.reset();
        document.reset();
    }

    std::unique_ptr<CRuviRIDoc> document;
    std::unique_ptr<CRuviRIView> view;
};

TEST_F(ProjectionInMainView, RunningDisplayDrawsItsGrid) {
    // A black background (set before the view makes its context), so that the white grid shows.
    g_pMotionCard->m_Para.m_color_bg = 0;
    ASSERT_NO_FATAL_FAILURE(ShowView());

    const QImage before = view->grabFramebuffer();
    auto* display = new CDialogRealtimeDisplay(nullptr, *g_pMotionCard);
    display->SetGrid(200, 200, 10, 1, 1);
    g_pRealtimeDisplay[0] = display;
    const QImage stopped = view->grabFramebuffer();
    display->m_bRunning = 1;
    const QImage running = view->grabFramebuffer();
    ruviri::test::SaveScreenshot(running, "projection_grid_main_view");
    display->m_bRunning = 0;

    EXPECT_EQ(WhitePixels(stopped), WhitePixels(before));
    EXPECT_GT(WhitePixels(running), WhitePixels(before) + 500);

    g_pMotionCard->m_pDoc = nullptr;
    document->SetCard(nullptr);
    document->RemoveView(view.get());
    // The view's destructor deletes the display and empties the entry.
    view.reset();
    EXPECT_EQ(g_pRealtimeDisplay[0], nullptr);
}

// The white outlines of a composed picture (the drag rectangle's colour; nothing else in this
// picture is white and a polyline).
std::vector<std::vector<QPoint>> WhiteOutlines(const projection::PrimitiveList& list) {
    std::vector<std::vector<QPoint>> outlines;
    for (const projection::Primitive& p : list)
        if (p.m_kind == projection::Primitive::Polyline && p.m_colour == RGB(255, 255, 255))
            outlines.push_back(p.m_points);
    return outlines;
}

// A rectangle dragged with the left button in the real main view is projected while it is
// dragged, at the view's two corners, and only in the view's selection mode.
TEST_F(ProjectionInMainView, DraggedSelectionRectangleIsProjected) {
    ASSERT_NO_FATAL_FAILURE(ShowView());
    CDialogRealtimeDisplay display(nullptr, *g_pMotionCard);
    display.SetRenderEnabled(1);

    EXPECT_TRUE(WhiteOutlines(display.Compose()).empty());
    view->OnLButtonDown(kMouseLeft, CPoint(100, 100));
    view->OnMouseMove(kMouseLeft, CPoint(300, 250));
    ASSERT_EQ(view->m_bRubberBand, 1);
    const CDot a = view->m_dotBandStart;
    const CDot b = view->m_dotBandEnd;
    ASSERT_GT(std::fabs(b.m_dX - a.m_dX), 10.0);
    ASSERT_GT(std::fabs(b.m_dY - a.m_dY), 10.0);
    // The identity homography: table millimetres truncated to pixels.
    const auto px = [](double v) { return static_cast<int>(v); };
    const std::vector<QPoint> outline = {{px(a.m_dX), px(a.m_dY)}, {px(a.m_dX), px(b.m_dY)},
                                         {px(b.m_dX), px(b.m_dY)}, {px(b.m_dX), px(a.m_dY)},
                                         {px(a.m_dX), px(a.m_dY)}};
    EXPECT_EQ(WhiteOutlines(display.Compose()), std::vector<std::vector<QPoint>>{outline});
    view->OnLButtonUp(0, CPoint(300, 250));
    EXPECT_TRUE(WhiteOutlines(display.Compose()).empty());

    // In the zoom mode a drag is no selection.
    view->m_iViewMode = 1;
    view->OnLButtonDown(kMouseLeft, CPoint(100, 100));
    view->OnMouseMove(kMouseLeft, CPoint(300, 250));
    EXPECT_EQ(view->m_bRubberBand, 1);
    EXPECT_TRUE(WhiteOutlines(display.Compose()).empty());
    view->OnLButtonUp(0, CPoint(300, 250));
    view->m_iViewMode = 0;
}

// The drawing thread composes pictures while the operator drags rectangles in the view and the
// document's work rectangle changes: it reads the drag as the view's copy and the work rectangles
// under the curve-list lock, so each picture holds at most one whole drag rectangle.
TEST_F(ProjectionInMainView, TheDrawingThreadReadsTheDragAndWorkRectanglesAsCopies) {
    ASSERT_NO_FATAL_FAILURE(ShowView());
    g_iDrawState = 2;
    CDialogRealtimeDisplay display(nullptr, *g_pMotionCard);
    display.SetRenderEnabled(1);
    std::atomic<bool> stop{false};
    std::atomic<int> pictures{0};
    std::atomic<int> torn{0};
    std::thread drawing([&] {
        while (!stop) {
            if (WhiteOutlines(display.Compose()).size() > 1)
                ++torn;
            ++pictures;
        }
    });
    for (int i = 0; i < 20; ++i) {
        {
            CSemaphoreLock lock(&g_csPageData);
            document->m_rcWorkRect[0].Set(10 + i, 200 + i, 10, 100, 0, 0);
        }
        view->OnLButtonDown(kMouseLeft, CPoint(100 + i, 100));
        for (int step = 1; step <= 5; ++step)
            view->OnMouseMove(kMouseLeft, CPoint(100 + i + 40 * step, 100 + 30 * step));
        view->OnLButtonUp(0, CPoint(300 + i, 250));
    }
    while (pictures < 20)
        std::this_thread::yield();
    stop = true;
    drawing.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_TRUE(WhiteOutlines(display.Compose()).empty());
    g_iDrawState = 0;
}

}  // namespace
