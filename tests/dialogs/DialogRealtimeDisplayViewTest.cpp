// A running projection display draws its grid into the main view's picture, unmapped, in table
// millimetres; a display that is not running draws nothing there. The view deletes the display.
#include <gtest/gtest.h>

#include <QTest>
#include <memory>

#include "app/DocDisplayState.h"
#include "app/RuviRIDoc.h"
#include "dialogs/DialogRealtimeDisplay.h"
#include "machine/NewMotionCard.h"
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

TEST(ProjectionInMainView, RunningDisplayDrawsItsGrid) {
    ruviri::test::CopyDefaultData();
    g_bDocReady = 1;
    auto document = std::make_unique<CRuviRIDoc>();
    auto view = std::make_unique<CRuviRIView>();
    document->AddView(view.get());
    // A black background (set before the view makes its context), so that the white grid shows.
    ASSERT_NE(g_pMotionCard, nullptr);
    g_pMotionCard->m_Para.m_color_bg = 0;
    view->resize(800, 560);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    ASSERT_NE(g_pMotionCard, nullptr);
    g_pMotionCard->m_pDoc = document.get();

    const QImage before = view->grabFramebuffer();
    auto* display = new CDialogRealtimeDisplay;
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
    document->RemoveView(view.get());
    // The view's destructor deletes the display and empties the entry.
    view.reset();
    EXPECT_EQ(g_pRealtimeDisplay[0], nullptr);
    document.reset();
}

}  // namespace
