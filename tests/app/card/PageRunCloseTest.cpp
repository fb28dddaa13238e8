// The page run on its worker while the window thread closes the card: the run's wait for its page
// move, which only the window thread can make, ends on the close, and the close returns. And a run
// that gets no thread gives its claim on card 1 back.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "app/document/RuviRIDoc.h"
#include "machine/card/CuttingJobDescription.h"
#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"
#include "platform/mfc/MessageBox.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/NoThreads.h"

namespace {

using namespace std::chrono_literals;

class PageRunClose : public ::testing::Test {
protected:
    void SetUp() override {
        // One page without curves: the run moves the drawing to it and has nothing to cut.
        m_doc.m_arrPages.push_back(new CCurveGroup);
        m_card.m_pDoc = &m_doc;
        m_job.pageCount = 1;
        m_job.currentPage = 0;
    }
    void TearDown() override {
        m_card.m_pDoc = nullptr;
        g_bStopRequest = 0;
        g_dwCutThreadId[0] = 0;
    }

    CRuviRIDoc m_doc;
    CNewMotionCard m_card;
    CuttingJobDescription m_job;
    app_test::MessageBoxRecorder m_boxes;
};

TEST_F(PageRunClose, TheCardClosesWhileThePageRunWaitsForItsPageMove) {
    std::atomic<int> ended{0};
    m_card.StartPageRun(m_job, [&ended] { ++ended; });
    // The run has taken card 1 and waits for its first page move: this thread, the window
    // thread, takes no events until the close has returned.
    const auto start = std::chrono::steady_clock::now();
    while (g_dwCutThreadId[0] == 0 && std::chrono::steady_clock::now() - start < 5s)
        std::this_thread::sleep_for(1ms);
    ASSERT_NE(g_dwCutThreadId[0], 0u) << "the page run did not start";
    std::this_thread::sleep_for(100ms);
    ASSERT_EQ(ended, 0) << "the run ended without waiting for its page move";

    // Should the close hang, the stop that the run's wait also reads ends it after a while, so
    // that the test fails instead of hanging.
    std::atomic<bool> closed{false};
    std::atomic<bool> rescued{false};
    std::thread watchdog([&] {
        const auto begin = std::chrono::steady_clock::now();
        while (!closed && std::chrono::steady_clock::now() - begin < 10s)
            std::this_thread::sleep_for(5ms);
        if (!closed) {
            rescued = true;
            g_bStopRequest = 1;
        }
    });
    m_card.Close();
    closed = true;
    watchdog.join();
    EXPECT_FALSE(rescued) << "the close waited for a run that waited for the window thread";
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(m_card.PageRunClaimed());
    EXPECT_EQ(g_dwCutThreadId[0], 0u);

    // The move asked for still runs on the window thread, in its order.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_doc.GetCurrentPageIndex(), 0);

    // The close's stop went with the close: a later run waits for its moves and is not stopped.
    g_bStopRequest = 0;
    m_card.StartPageRun(m_job, [&ended] { ++ended; });
    EXPECT_TRUE(QTest::qWaitFor([&ended] { return ended == 2; }, 5000));
    m_card.JoinWorkers();
    EXPECT_EQ(m_card.m_bRunAborted, 0);
    EXPECT_TRUE(m_boxes.Texts().empty());
}

// A page run whose thread cannot be made holds no claim on card 1 afterwards: the starter is told
// it ended, and the next run starts. (The thread is refused by a default stack larger than the
// system can map.)
TEST_F(PageRunClose, ARunThatGetsNoThreadGivesTheCardBack) {
    std::atomic<int> ended{0};
    {
        const ruviri::test::NoThreads noThreads;
        EXPECT_NO_THROW(m_card.StartPageRun(m_job, [&ended] { ++ended; }));
    }
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(m_card.PageRunClaimed());

    m_card.StartPageRun(m_job, [&ended] { ++ended; });
    EXPECT_TRUE(m_card.PageRunClaimed());
    EXPECT_TRUE(QTest::qWaitFor([&ended] { return ended == 2; }, 5000));
    m_card.JoinWorkers();
    EXPECT_FALSE(m_card.PageRunClaimed());
    EXPECT_EQ(m_card.m_bRunAborted, 0);
}

// The run's worker asks for the next sheet in a box handed to the window thread, and the window
// thread closes the card instead of showing it: the box's wait ends, the run ends, the close
// returns, and the box still queued is not shown afterwards.
TEST_F(PageRunClose, TheCardClosesWhileThePageRunAsksForTheNextSheet) {
    m_doc.m_arrPages.push_back(new CCurveGroup);
    m_job.pageCount = 2;
    // The boxes handed to this thread wait here until the test runs them.
    std::mutex mutex;
    std::vector<std::function<void()>> handed;
    ruviri::SetMessageBoxUiThreadInvoker([&](const std::function<void()>& task) {
        std::lock_guard<std::mutex> lock(mutex);
        handed.push_back(task);
    });
    const auto runHanded = [&] {
        std::vector<std::function<void()>> taken;
        {
            std::lock_guard<std::mutex> lock(mutex);
            taken.swap(handed);
        }
        for (const auto& task : taken)
            task();
    };
    std::atomic<int> ended{0};
    m_card.StartPageRun(m_job, [&ended] { ++ended; });
    // The first page moves run here; then the run asks before the second page.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            std::lock_guard<std::mutex> lock(mutex);
            return !handed.empty();
        },
        5000));
    ASSERT_EQ(ended, 0) << "the run ended without asking for the next sheet";

    // Should the close hang, the box is answered and the run stopped after a while, so that the
    // test fails instead of hanging.
    std::atomic<bool> closed{false};
    std::atomic<bool> rescued{false};
    std::thread watchdog([&] {
        const auto begin = std::chrono::steady_clock::now();
        while (!closed && std::chrono::steady_clock::now() - begin < 10s)
            std::this_thread::sleep_for(5ms);
        if (!closed) {
            rescued = true;
            g_bStopRequest = 1;
            runHanded();
        }
    });
    m_card.Close();
    closed = true;
    watchdog.join();
    EXPECT_FALSE(rescued) << "the close waited for a run that waited for its box";
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(m_card.PageRunClaimed());

    runHanded();
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_boxes.Texts().empty()) << "the abandoned box was shown after the close";
    ruviri::SetMessageBoxUiThreadInvoker(nullptr);
}

}  // namespace
