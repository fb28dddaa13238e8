// The main view keeps drawing while the document's worker moves a large selection: the frame
// leaves the document's curves out until the worker is done, so no frame reads a curve that the
// worker rewrites (this test also runs under ThreadSanitizer, scripts/test-tsan.sh).
#include <gtest/gtest.h>

#include <QTest>
#include <cmath>
#include <memory>
#include <string>

#include "app/document/DocDisplayState.h"
#include "app/document/RuviRIDoc.h"
#include "geometry/curve/CompoundCurve.h"
#include "machine/card/NewMotionCard.h"
#include "tests/support/TestSupport.h"
#include "view/RuviRIView.h"

namespace {

// A closed square of many vertices, so that the worker's move takes a few frames' time.
CCompoundCurve* Square(double x, double y, double side, int kPerSide = 1000) {
    auto* curve = new CCompoundCurve;
    const double corners[5][2] = {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}};
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < kPerSide; ++k) {
            const double t = static_cast<double>(k) / kPerSide;
            curve->m_aVertices.Add(new CDot(corners[c][0] + t * (corners[c + 1][0] - corners[c][0]),
                                            corners[c][1] + t * (corners[c + 1][1] - corners[c][1]), 0));
        }
    curve->m_aVertices.Add(new CDot(x, y, 0));
    curve->TestClosed();
    curve->GetBoundingRect(true);
    curve->UpdateDirectionMarks();
    curve->BuildDrawBuffers();
    curve->m_nLayer = 0;
    curve->m_bReady = 1;
    return curve;
}

TEST(MainViewBackgroundEdit, FramesDrawnDuringA200CurveMoveLeaveTheCurvesToTheWorker) {
    ruviri::test::CopyDefaultData();
    g_bDocReady = 1;
    auto document = std::make_unique<CRuviRIDoc>();
    auto view = std::make_unique<CRuviRIView>();
    document->AddView(view.get());
    view->resize(640, 480);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    ASSERT_NE(g_pMotionCard, nullptr);
    g_pMotionCard->m_pDoc = document.get();
    view->SetFrameRecording(true);

    for (int i = 0; i < 200; ++i) {
        CCompoundCurve* curve = Square((i % 20) * 15.0, (i / 20) * 15.0, 10.0);
        curve->m_iIndex = static_cast<int>(document->m_arrCurves.Add(curve));
        document->AddCurveToPage(0, curve);
        document->m_arrSelObjects.Add(curve);
    }
    view->grabFramebuffer();
    ASSERT_FALSE(view->RecordedFrame().empty());

    CCompoundCurve* first = document->m_arrSelObjects[0];
    // The worker runs while this thread keeps painting; a frame painted while it runs must not
    // have drawn the curves.
    view->MoveSelectedCurves(5.0, 3.0);
    bool drewWhileBusy = false;
    for (int frame = 0; frame < 200 && g_bDocOpIdle == 0; ++frame) {
        view->grabFramebuffer();
        if (g_bDocOpIdle == 0)
            for (const char* step : view->RecordedFrame())
                drewWhileBusy = drewWhileBusy || std::string(step) == "entities";
    }
    document->WaitForOperationWorker();
    QTest::qWait(20);  // the progress dialog's posted begin and end
    EXPECT_FALSE(drewWhileBusy);
    EXPECT_EQ(g_bDocOpIdle, 1);
    EXPECT_FALSE(view->m_bBusy);
    EXPECT_NEAR(first->GetBoundingRect(true).m_dMinX, 5.0, 1e-9);
    ASSERT_EQ(document->m_UndoStack.GetUndoCount(), 1);
    view->grabFramebuffer();
    bool drewAfter = false;
    for (const char* step : view->RecordedFrame())
        drewAfter = drewAfter || std::string(step) == "entities";
    EXPECT_TRUE(drewAfter);

    // A frame drawn while an edit runs asks for the next one: when the edit ends without the
    // progress dialog's end message, the curves still come back without anyone asking.
    g_bDocOpIdle = 0;
    view->grabFramebuffer();
    g_bDocOpIdle = 1;
    QTest::qWait(4 * CRuviRIView::kBusyRepaintMs);
    bool cameBack = false;
    for (const char* step : view->RecordedFrame())
        cameBack = cameBack || std::string(step) == "entities";
    EXPECT_TRUE(cameBack);

    g_pMotionCard->m_pDoc = nullptr;
    // Taken off the view, the document gives back the card the view owns before the view ends.
    document->SetCard(nullptr);
    document->RemoveView(view.get());
    view.reset();
    document.reset();
}

bool DrewEntities(const CRuviRIView& view) {
    for (const char* step : view.RecordedFrame())
        if (std::string(step) == "entities")
            return true;
    return false;
}

// A large move or rotation from the view is the document's own background operation: it runs while
// the card holds no document, and leaves the same curves and the same one undo record as the
// document's operation run directly on a twin of the job.
TEST(MainViewBackgroundEdit, ALargeMoveOrRotationFromTheViewIsTheDocumentsOperation) {
    ruviri::test::CopyDefaultData();
    g_bDocReady = 1;
    struct Case {
        const char* name;
        void (*fromView)(CRuviRIView&);
        int (CRuviRIDoc::*direct)();
        double arg1, arg2;
    };
    const Case cases[] = {
        {"move", [](CRuviRIView& view) { view.MoveSelectedCurves(-12.5, 7.25); }, &CRuviRIDoc::MoveSelection,
         -12.5, 7.25},
        {"rotate", [](CRuviRIView& view) { view.RotateSelectedCurves(33.0); }, &CRuviRIDoc::RotateSelection,
         33.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = std::make_unique<CRuviRIDoc>();
        auto twin = std::make_unique<CRuviRIDoc>();
        auto view = std::make_unique<CRuviRIView>();
        document->AddView(view.get());
        view->resize(640, 480);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        ASSERT_NE(g_pMotionCard, nullptr);
        g_pMotionCard->m_pDoc = nullptr;
        view->SetFrameRecording(true);
        // 200 selected curves: the least that goes to the worker.
        for (int i = 0; i < 200; ++i)
            for (CRuviRIDoc* doc : {document.get(), twin.get()}) {
                CCompoundCurve* curve = Square((i % 20) * 15.0, (i / 20) * 15.0 + (i % 3), 10.0, 4);
                curve->m_iIndex = static_cast<int>(doc->m_arrCurves.Add(curve));
                doc->AddCurveToPage(0, curve);
                doc->m_arrSelObjects.Add(curve);
            }

        c.fromView(*view);
        document->WaitForOperationWorker();
        twin->m_dOpArg1 = c.arg1;
        twin->m_dOpArg2 = c.arg2;
        EXPECT_EQ((twin.get()->*c.direct)(), 1);
        QTest::qWait(20);  // the progress dialog's posted begin and end

        EXPECT_EQ(g_bDocOpIdle, 1);
        EXPECT_FALSE(view->m_bBusy);
        ASSERT_EQ(document->m_UndoStack.GetUndoCount(), 1);
        ASSERT_EQ(twin->m_UndoStack.GetUndoCount(), 1);
        for (int i = 0; i < 200; ++i) {
            const CCompoundCurve* got = document->m_arrCurves[i];
            const CCompoundCurve* want = twin->m_arrCurves[i];
            ASSERT_EQ(got->m_aVertices.GetSize(), want->m_aVertices.GetSize());
            for (INT_PTR v = 0; v < got->m_aVertices.GetSize(); ++v) {
                ASSERT_DOUBLE_EQ(got->m_aVertices[v]->m_dX, want->m_aVertices[v]->m_dX) << i << ":" << v;
                ASSERT_DOUBLE_EQ(got->m_aVertices[v]->m_dY, want->m_aVertices[v]->m_dY) << i << ":" << v;
            }
        }
        // The edit happened, and the view draws the curves again once it is done.
        EXPECT_GT(std::fabs(document->m_arrCurves[199]->GetBoundingRect(true).m_dMinX - (19 * 15.0)), 0.1);
        view->grabFramebuffer();
        EXPECT_TRUE(DrewEntities(*view));
        // Undone, the job is where it started.
        document->OnUndo();
        EXPECT_NEAR(document->m_arrCurves[199]->GetBoundingRect(true).m_dMinX, 19 * 15.0, 1e-9);

        document->SetCard(nullptr);
        document->RemoveView(view.get());
        view.reset();
        document.reset();
    }
}

}  // namespace
