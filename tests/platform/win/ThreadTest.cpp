// What a worker thread holds beside its operating-system thread: its message queue, its place in
// the time source and its stop, which a message box of the worker reads.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/mfc/MessageBox.h"
#include "platform/win/Thread.h"
#include "platform/win/TimeSource.h"
#include "tests/support/NoThreads.h"

namespace {

class ParticipantCount final : public ruviri::win::TimeSource {
public:
    std::int64_t NowMicroseconds() override { return 0; }
    void Sleep(std::uint32_t, bool) override {}
    void AddParticipant() override { ++participants; }
    void RemoveParticipant() override { --participants; }
    std::atomic<int> participants{0};
};

TEST(WinThread, AThreadThatCannotBeMadeGivesItsQueueAndItsPlaceInTheTimeSourceBack) {
    ParticipantCount source;
    ruviri::win::InstallTimeSource(&source);
    // Ids are handed out in order: the failed thread's id is the one after this worker's.
    ruviri::win::ThreadId before = 0;
    {
        ruviri::win::Thread probe([] {});
        before = probe.Id();
    }
    ASSERT_EQ(source.participants, 0);
    bool ran = false;
    {
        const ruviri::test::NoThreads noThreads;
        EXPECT_THROW(ruviri::win::Thread([&ran] { ran = true; }), std::system_error);
    }
    EXPECT_FALSE(ran);
    EXPECT_EQ(source.participants, 0) << "a virtual clock would wait for a thread that never runs";
    EXPECT_FALSE(ruviri::win::PostThreadMessage(before + 1, 0x400)) << "the unmade thread's queue is kept";
    ruviri::win::InstallTimeSource(nullptr);
}

// A worker's box handed to the user-interface thread, which is joining the worker: the stop asked
// of the worker ends the box's wait, so the join returns, and the box is not shown afterwards.
TEST(WinThread, AStopAskedOfAThreadEndsItsBoxWait) {
    std::vector<std::string> shown;
    ruviri::SetMessageBoxHandler([&shown](const char* text, UINT, UINT) {
        shown.emplace_back(text);
        return IDOK;
    });
    std::mutex mutex;
    std::vector<std::function<void()>> queued;
    ruviri::SetMessageBoxUiThreadInvoker([&](const std::function<void()>& task) {
        std::lock_guard<std::mutex> lock(mutex);
        queued.push_back(task);
    });
    const auto queuedCount = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        return queued.size();
    };
    std::atomic<int> answer{0};
    ruviri::win::Thread worker([&answer] { answer = AfxMessageBox("Feed the next sheet", MB_YESNOCANCEL); });
    while (queuedCount() == 0)
        std::this_thread::yield();
    worker.AskStop();
    worker.Join();
    EXPECT_EQ(answer, IDCANCEL);
    for (const auto& task : queued)
        task();
    EXPECT_TRUE(shown.empty());

    // A new thread in the same place starts without the stop: its box is shown and answered.
    worker = ruviri::win::Thread([&answer] { answer = AfxMessageBox("again", MB_YESNOCANCEL); });
    while (queuedCount() < 2)
        std::this_thread::yield();
    queued.back()();
    worker.Join();
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(shown, std::vector<std::string>{"again"});
    ruviri::SetMessageBoxUiThreadInvoker(nullptr);
    ruviri::SetMessageBoxHandler(nullptr);
}

}  // namespace
