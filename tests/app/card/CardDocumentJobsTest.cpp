// The document's side of the motion card's job steps: the curve group a run cuts, the curves the
// cut order's direction rule visits, the curve types, the contour tests and the pending part
// records that hold a frame trace back.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "app/document/MainWindowLink.h"
#include "app/document/RuviRIDoc.h"
#include "base/CommandNumbers.h"
#include "base/SemaphoreLock.h"
#include "machine/card/RunFlags.h"
#include "platform/win/Thread.h"
#include "platform/win/ThreadMessages.h"
#include "tests/app/AppTestSupport.h"

using namespace app_test;

namespace {

class CardDocumentJobs : public ::testing::Test {
protected:
    CCompoundCurve* Add(CCompoundCurve* curve) {
        curve->m_iIndex = static_cast<int>(m_doc.m_arrCurves.GetSize());
        curve->m_pDoc = &m_doc;
        m_doc.m_arrCurves.Add(curve);
        return curve;
    }

    CRuviRIDoc m_doc;
    CCardDocument& link() { return m_doc; }
};

TEST_F(CardDocumentJobs, TheRunCutsTheCurrentPageAndTheDirectionRuleVisitsTheLiveCurves) {
    EXPECT_EQ(link().GetCurrentCurveGroup(), nullptr);
    CCompoundCurve* live = Add(MakeRectangle(0, 0, 10, 10));
    CCompoundCurve* gone = Add(MakeRectangle(20, 0, 30, 10));
    gone->m_bUsed = 1;
    m_doc.RebuildPages();
    CCurveGroup* group = link().GetCurrentCurveGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group, m_doc.m_pCurPage);
    EXPECT_EQ(link().GetCurrentCurves(), (std::vector<CCompoundCurve*>{live}));
}

TEST_F(CardDocumentJobs, TheContourTestsFollowTheRecognisedOuterFlags) {
    CCompoundCurve* outer = Add(MakeRectangle(0, 0, 100, 100));
    CCompoundCurve* hole = Add(MakeRectangle(10, 10, 20, 20));
    link().RecognizeInnerOuter({outer, hole}, false);
    EXPECT_TRUE(link().IsOuterContour(outer));
    EXPECT_FALSE(link().IsOuterContour(hole));
    EXPECT_FALSE(link().IsOuterContour(nullptr));
}

TEST_F(CardDocumentJobs, PartRecordsOfAnArrayOrSheetJobHoldAFrameTraceBack) {
    EXPECT_FALSE(link().HasPendingPartRecords());
    CCompoundCurve* part = MakeRectangle(0, 0, 10, 10);
    m_doc.m_vecSheetParts.push_back(part);
    EXPECT_TRUE(link().HasPendingPartRecords());
    m_doc.m_vecSheetParts.clear();
    m_doc.m_vecArrayParts.push_back(part);
    EXPECT_TRUE(link().HasPendingPartRecords());
    m_doc.m_vecArrayParts.clear();
    delete part;
}

TEST_F(CardDocumentJobs, TheCurveTypesAreTheLayerNames) {
    const int count = link().GetCurveTypeCount();
    EXPECT_EQ(count, static_cast<int>(m_doc.m_arrLayers.size()));
    EXPECT_TRUE(link().GetCurveTypeName(-1).IsEmpty());
    EXPECT_TRUE(link().GetCurveTypeName(count).IsEmpty());
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(link().GetCurveTypeName(i), m_doc.m_arrLayers[static_cast<std::size_t>(i)]->m_strName);
}

TEST_F(CardDocumentJobs, ThePagesAreTheCurveGroups) {
    EXPECT_EQ(link().GetPageCount(), 0);
    EXPECT_EQ(link().GetCurrentPageIndex(), -1);
    EXPECT_EQ(link().GetPageAt(0), nullptr);
    Add(MakeRectangle(0, 0, 10, 10));
    m_doc.RebuildPages();
    auto* second = new CCurveGroup;
    second->m_dExtent = 120.0;
    m_doc.m_arrPages.push_back(second);
    EXPECT_EQ(link().GetPageCount(), 2);
    EXPECT_EQ(link().GetCurrentPageIndex(), 0);
    EXPECT_EQ(link().GetPageAt(1), second);
    EXPECT_EQ(link().GetPageAt(2), nullptr);
    EXPECT_DOUBLE_EQ(link().GetPageLength(1), 120.0);
    EXPECT_DOUBLE_EQ(link().GetPageLength(5), 0.0);
    link().ShowPage(1, -1);
    EXPECT_EQ(link().GetCurrentPageIndex(), 1);
    EXPECT_EQ(link().GetCurrentCurveGroup(), second);
}

// The run shows its pages and the first one again at its end: the main window's page lists are
// told each page shown, so that they do not name the page cut last.
TEST_F(CardDocumentJobs, APageShownByTheRunIsToldToTheMainWindow) {
    struct Frame : IMainWindowLink {
        void RefreshLayerPanel() override {}
        void RefreshFileTree() override {}
        void RefreshGCodePanel() override {}
        void PostText(const CString&) override {}
        void LayoutPanesForNewJob() override {}
        void CurrentPageChanged(int page) override { pages.push_back(page); }
        std::vector<int> pages;
    } frame;
    SetMainWindowLink(&frame);
    Add(MakeRectangle(0, 0, 10, 10));
    m_doc.RebuildPages();
    m_doc.m_arrPages.push_back(new CCurveGroup);
    link().ShowPage(1, 0);
    link().ShowPage(0, 1);
    SetMainWindowLink(nullptr);
    EXPECT_EQ(frame.pages, (std::vector<int>{1, 0}));
}

// The run shows its pages from its own thread while the view draws the document on the window
// thread: the drawing moves there, and the run waits for it, as it cuts the page where the move put
// it. A stopped run does not wait, since the window thread may be waiting for the run to end; the
// move still follows there.
TEST_F(CardDocumentJobs, APageShownFromTheRunsThreadMovesTheDrawingOnTheWindowThread) {
    struct Frame : IMainWindowLink {
        void RefreshLayerPanel() override {}
        void RefreshFileTree() override {}
        void RefreshGCodePanel() override {}
        void PostText(const CString&) override {}
        void LayoutPanesForNewJob() override {}
        void CurrentPageChanged(int page) override {
            pages.push_back(page);
            onWindowThread = onWindowThread && QThread::currentThread() == qApp->thread();
        }
        std::vector<int> pages;
        bool onWindowThread = true;
    };
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped);
        CRuviRIDoc doc;
        CCompoundCurve* curve = MakeRectangle(0, 0, 10, 10);
        curve->m_pDoc = &doc;
        doc.m_arrCurves.Add(curve);
        doc.RebuildPages();
        doc.m_arrPages[0]->m_dExtent = 50.0;
        doc.m_arrPages.push_back(new CCurveGroup);
        doc.m_arrPages[1]->m_dExtent = 50.0;
        Frame frame;
        SetMainWindowLink(&frame);
        g_bStopRequest = stopped ? 1 : 0;
        std::promise<void> shown;
        std::future<void> returned = shown.get_future();
        std::thread run([&doc, &shown] {
            static_cast<CCardDocument&>(doc).ShowPage(1, 0);
            shown.set_value();
        });
        // Until the window thread takes its events, the document stays as it is.
        const bool returnedAlone =
            returned.wait_for(std::chrono::milliseconds(stopped ? 5000 : 100)) == std::future_status::ready;
        EXPECT_EQ(returnedAlone, stopped);
        EXPECT_EQ(doc.GetCurrentPageIndex(), 0);
        EXPECT_DOUBLE_EQ(VerticesOf(curve).front().first, 0.0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return frame.pages.size() == 1; }, 5000));
        EXPECT_EQ(returned.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        run.join();
        SetMainWindowLink(nullptr);
        g_bStopRequest = 0;
        EXPECT_EQ(doc.GetCurrentPageIndex(), 1);
        EXPECT_DOUBLE_EQ(VerticesOf(curve).front().first, -50.0);
        EXPECT_EQ(frame.pages, (std::vector<int>{1}));
        EXPECT_TRUE(frame.onWindowThread);
    }
}

// The run is told whether its page move ran: a wait that ended on a stop (the flag, the card's
// close, or a stop message still in the run's queue) before the window thread took the move
// leaves the document as it was, and the run must not go on reading it. The move follows there.
TEST_F(CardDocumentJobs, TheRunIsToldWhetherItsPageMoveRanBeforeItsWaitEnded) {
    struct Case {
        const char* name;
        std::atomic<int>* flag;
        bool stopMessage;
    };
    const Case cases[] = {
        {"not stopped", nullptr, false},
        {"the stop flag", &g_bStopRequest, false},
        {"the card's close", &g_bCardClosing, false},
        {"a stop message in the run's queue", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool stopped = c.flag != nullptr || c.stopMessage;
        CRuviRIDoc doc;
        doc.m_arrPages.push_back(new CCurveGroup);
        doc.m_arrPages.push_back(new CCurveGroup);
        static_cast<CCardDocument&>(doc).ShowPage(0, -1);
        if (c.flag != nullptr)
            *c.flag = 1;
        std::atomic<bool> returned{false};
        std::atomic<bool> moved{false};
        std::atomic<int> pageSeen{-2};
        ruviri::win::Thread run([&] {
            if (c.stopMessage)
                ruviri::win::PostThreadMessage(ruviri::win::CurrentThreadId(), kMsgStop);
            moved = static_cast<CCardDocument&>(doc).ShowPage(1, 0);
            // What the run reads next, as it would read the page to cut.
            pageSeen = doc.GetCurrentPageIndex();
            returned = true;
        });
        if (stopped) {
            const auto start = std::chrono::steady_clock::now();
            while (!returned && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            EXPECT_TRUE(returned) << "a stopped run waited";
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return returned.load(); }, 5000));
        run.Join();
        if (c.flag != nullptr)
            *c.flag = 0;
        EXPECT_EQ(moved, !stopped);
        EXPECT_EQ(pageSeen, stopped ? 0 : 1);
        QCoreApplication::processEvents();
        EXPECT_EQ(doc.GetCurrentPageIndex(), 1);
    }
}

// The pages are the window thread's: whether the page exists is asked there, when the move runs,
// not on the run's thread before it is queued.
TEST_F(CardDocumentJobs, APageTheWindowThreadAddsBeforeTheMoveRunsIsShown) {
    CRuviRIDoc doc;
    doc.m_arrPages.push_back(new CCurveGroup);
    static_cast<CCardDocument&>(doc).ShowPage(0, -1);
    std::atomic<bool> asked{false};
    std::atomic<bool> returned{false};
    std::atomic<bool> moved{false};
    ruviri::win::Thread run([&] {
        asked = true;
        moved = static_cast<CCardDocument&>(doc).ShowPage(1, 0);
        returned = true;
    });
    while (!asked)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The window thread's own work before it takes the move: the page comes.
    doc.m_arrPages.push_back(new CCurveGroup);
    EXPECT_TRUE(QTest::qWaitFor([&] { return returned.load(); }, 5000));
    run.Join();
    EXPECT_TRUE(moved);
    EXPECT_EQ(doc.GetCurrentPageIndex(), 1);
}

TEST_F(CardDocumentJobs, AContinuedRunForgetsTheRunMarksAndStartsOnTheFirstPage) {
    CCompoundCurve* curve = Add(MakeRectangle(0, 0, 10, 10));
    m_doc.RebuildPages();
    m_doc.m_arrPages.push_back(new CCurveGroup);
    link().ShowPage(1, -1);
    curve->m_iRunMark = 3;
    link().ResetRunState();
    EXPECT_EQ(curve->m_iRunMark, -1);
    EXPECT_EQ(link().GetCurrentPageIndex(), 0);
}

TEST_F(CardDocumentJobs, ACurveTypeIsEnabledWhileItsLayerIsInUse) {
    Add(MakeRectangle(0, 0, 10, 10));
    m_doc.RebuildLayers();
    ASSERT_GT(link().GetCurveTypeCount(), 0);
    EXPECT_TRUE(link().IsCurveTypeEnabled(0));
    m_doc.m_arrLayers[0]->m_nInUse = 0;
    EXPECT_FALSE(link().IsCurveTypeEnabled(0));
    EXPECT_FALSE(link().IsCurveTypeEnabled(-1));
    EXPECT_FALSE(link().IsCurveTypeEnabled(link().GetCurveTypeCount()));
}

TEST_F(CardDocumentJobs, ThePartsOfAPartListJobAreTheMillingSteps) {
    EXPECT_EQ(link().GetPartCount(), 0);
    PointSegment a(CPoint3D(1, 2, 0.5), 1);
    PointSegment b(CPoint3D(3, 4, 0.5), 2);
    PathGroup step;
    step.m_tool.m_iType = 2;
    step.m_tool.m_strName = "B3";
    step.m_tool.m_dPara2 = 6.5;
    step.m_bGenerated = 1;
    step.m_vecResults = {&a, &b};
    {
        CSemaphoreLock lock(&g_csPathGroups);
        m_doc.m_dequePathGroups.push_back(step);
        m_doc.m_dequePathGroups.push_back(PathGroup());
    }
    ASSERT_EQ(link().GetPartCount(), 2);
    CardPart part;
    ASSERT_TRUE(link().GetPart(0, part));
    EXPECT_EQ(part.points, (std::vector<PointSegment*>{&a, &b}));
    EXPECT_DOUBLE_EQ(part.speed, 6.5);
    EXPECT_EQ(part.toolIndex, 2);
    EXPECT_EQ(part.toolName, CString("B3"));
    EXPECT_TRUE(part.enabled);
    ASSERT_TRUE(link().GetPart(1, part));
    EXPECT_FALSE(part.enabled) << "a step without generated passes";
    EXPECT_FALSE(link().GetPart(2, part));
    // The results are the document's test points, not the group's to free.
    CSemaphoreLock lock(&g_csPathGroups);
    m_doc.m_dequePathGroups.clear();
}

}  // namespace
