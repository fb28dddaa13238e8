/*
 * Checks how AfxMessageBox finds its answer: through an installed handler, through an invoker that
 * carries a worker's box to the user-interface thread, or from the box's flags when nobody can
 * answer. The fixture names the test thread as the user-interface thread and afterwards clears the
 * handler and invoker, which outlast a single test. Recorder plays the user, while UiThread and
 * HeldTasks are two kinds of invoker: the first runs a task and waits for it, the second keeps it
 * until the test calls RunAll.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <ios>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/mfc/MessageBox.h"

namespace {

// Records each box and answers from a script.
struct Recorder {
    struct Box {
        std::string text;
        UINT flags;
        UINT helpId;
        std::thread::id thread;
    };
    // The handler may run on a worker or on the user-interface thread, so the list and the script
    // are guarded together.
    std::mutex mutex;
    std::vector<Box> boxes;
    std::deque<int> answers;

    ruviri::MessageBoxHandler Handler() {
        // The function keeps a pointer to this recorder, which therefore has to outlive the last
        // box shown through it.
        return [this](const char* text, UINT flags, UINT helpId) {
            std::lock_guard<std::mutex> lock(mutex);
            boxes.push_back({text, flags, helpId, std::this_thread::get_id()});
            // With the script used up, a box answers IDOK, so a test scripts only the answers it
            // cares about.
            if (answers.empty())
                return IDOK;
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        };
    }
};

// A stand-in for the user-interface thread: runs posted tasks one by one.
class UiThread {
public:
    // The thread starts here and uses the mutex, queue and stop flag at once. They are ready
    // because m_thread is declared last and members are built in order of declaration.
    UiThread() : m_thread([this] { Run(); }) {}
    ~UiThread() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Set under the lock, so the change cannot fall between Run's test of the flag and its
            // sleep, where the wake-up would be lost.
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    std::thread::id Id() const { return m_thread.get_id(); }
    // Runs the task on this thread and waits for it.
    void Invoke(const std::function<void()>& task) {
        bool done = false;
        // The lock is held while queueing and is given up inside the wait, which lets Run take the
        // task. The queued function refers to locals of this call, which stay alive because the
        // call returns only after done is set. Calling Invoke from the thread itself would wait
        // for ever.
        std::unique_lock<std::mutex> lock(m_mutex);
        m_tasks.push_back([&] {
            task();
            std::lock_guard<std::mutex> doneLock(m_mutex);
            done = true;
            m_wake.notify_all();
        });
        // One condition variable serves both the waiting callers and Run, hence notify_all: a
        // single wake-up could reach the wrong one.
        m_wake.notify_all();
        m_wake.wait(lock, [&] { return done; });
    }

private:
    void Run() {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return m_stop || !m_tasks.empty(); });
            // Reached with an empty queue only after a stop, so tasks queued before the stop still
            // run.
            if (m_tasks.empty())
                return;
            std::function<void()> task = std::move(m_tasks.front());
            m_tasks.pop_front();
            // The task takes m_mutex itself to set done, so running it with the lock held would
            // deadlock.
            lock.unlock();
            task();
            lock.lock();
        }
    }
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_stop = false;
    std::thread m_thread;
};

class AfxMessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override { ruviri::SetMessageBoxUiThread(); }
    void TearDown() override {
        ruviri::SetMessageBoxHandler(nullptr);
        ruviri::SetMessageBoxUiThreadInvoker(nullptr);
    }
};

}  // namespace

TEST_F(AfxMessageBoxTest, RoutesToTheHandlerWithTextFlagsAndAnswer) {
    Recorder recorder;
    recorder.answers = {IDYES, IDNO};
    ruviri::SetMessageBoxHandler(recorder.Handler());
    EXPECT_EQ(AfxMessageBox("Save changes?", MB_YESNO | MB_ICONQUESTION), IDYES);
    EXPECT_EQ(AfxMessageBox("Again?", MB_YESNOCANCEL, 77), IDNO);
    // The third box finds the script empty and gets the recorder's IDOK; its flags default to
    // MB_OK.
    EXPECT_EQ(AfxMessageBox("Done"), IDOK);
    ASSERT_EQ(recorder.boxes.size(), 3u);
    EXPECT_EQ(recorder.boxes[0].text, "Save changes?");
    EXPECT_EQ(recorder.boxes[0].flags, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(recorder.boxes[1].helpId, 77u);
    EXPECT_EQ(recorder.boxes[2].flags, MB_OK);
    EXPECT_EQ(IDYES, 6);
}

TEST_F(AfxMessageBoxTest, AWorkerHandsTheBoxToTheUiThreadAndWaits) {
    Recorder recorder;
    recorder.answers = {IDRETRY};
    ruviri::SetMessageBoxHandler(recorder.Handler());
    UiThread ui;
    ruviri::SetMessageBoxUiThreadInvoker([&ui](const std::function<void()>& task) { ui.Invoke(task); });
    int answer = 0;
    std::thread worker([&] { answer = AfxMessageBox("Card not answering", MB_RETRYCANCEL); });
    // Joining first makes it sound to read the plain int and the recorded boxes from the test
    // thread.
    worker.join();
    EXPECT_EQ(answer, IDRETRY);
    ASSERT_EQ(recorder.boxes.size(), 1u);
    EXPECT_EQ(recorder.boxes[0].thread, ui.Id());

    // On the user-interface thread itself the handler runs directly.
    EXPECT_EQ(AfxMessageBox("here"), IDOK);
    EXPECT_EQ(recorder.boxes[1].thread, std::this_thread::get_id());
}

TEST_F(AfxMessageBoxTest, WithoutAnInvokerAnyThreadCallsTheHandler) {
    Recorder recorder;
    ruviri::SetMessageBoxHandler(recorder.Handler());
    std::thread worker([] { AfxMessageBox("from a worker"); });
    // The id has to be read before the join, because a joined thread object no longer has one.
    const std::thread::id workerId = worker.get_id();
    worker.join();
    ASSERT_EQ(recorder.boxes.size(), 1u);
    EXPECT_EQ(recorder.boxes[0].thread, workerId);
}

TEST_F(AfxMessageBoxTest, DefaultAnswerIsTheDefaultButton) {
    EXPECT_EQ(ruviri::DefaultMessageBoxAnswer(MB_OK), IDOK);
    EXPECT_EQ(ruviri::DefaultMessageBoxAnswer(MB_YESNO), IDYES);
    EXPECT_EQ(ruviri::DefaultMessageBoxAnswer(MB_YESNO | MB_DEFBUTTON2), IDNO);
    // A default button beyond the box's last one falls back to the first: OK/Cancel has no third
    // button, so the answer is IDOK.
    EXPECT_EQ(ruviri::DefaultMessageBoxAnswer(MB_OKCANCEL | MB_DEFBUTTON3), IDOK);
    EXPECT_EQ(ruviri::DefaultMessageBoxAnswer(MB_ABORTRETRYIGNORE | MB_DEFBUTTON3), IDIGNORE);
    EXPECT_EQ(AfxMessageBox("no handler installed", MB_YESNOCANCEL | MB_DEFBUTTON3), IDCANCEL);
}

namespace {

// The user-interface thread's queue, run when the test says: a box handed over stays unshown
// until then.
struct HeldTasks {
    std::mutex mutex;
    std::vector<std::function<void()>> tasks;
    ruviri::UiThreadInvoker Invoker() {
        // Returns as soon as the task is queued, so AfxMessageBox has to do its own waiting. The
        // task is copied, since the reference is good only for the call.
        return [this](const std::function<void()>& task) {
            std::lock_guard<std::mutex> lock(mutex);
            tasks.push_back(task);
        };
    }
    std::size_t Count() {
        std::lock_guard<std::mutex> lock(mutex);
        return tasks.size();
    }
    void RunAll() {
        std::vector<std::function<void()>> taken;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Swapping the queue out lets the tasks run without the lock, so a task may itself
            // queue another.
            taken.swap(tasks);
        }
        for (const auto& task : taken)
            task();
    }
};

}  // namespace

TEST_F(AfxMessageBoxTest, AClosedBoxAnswersCancelWhereItHasOneElseItsDefault) {
    // Where the box has a Cancel button the default button does not count: Yes/No/Cancel with
    // button 1 as default still gives IDCANCEL. Without one the default decides, so Yes/No with
    // button 2 gives IDNO.
    const struct {
        UINT flags;
        int answer;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL, IDCANCEL},
        {MB_YESNOCANCEL | MB_DEFBUTTON1, IDCANCEL},
        {MB_RETRYCANCEL, IDCANCEL},
        {MB_CANCELTRYCONTINUE | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ruviri::ClosedMessageBoxAnswer(c.flags), c.answer) << std::hex << c.flags;
}

// The owner of a worker stops it while the worker's box waits for the user-interface thread,
// which does not run its queue meanwhile (it joins the worker): the box answers as a closed one,
// and when the queue runs afterwards the box is not shown.
TEST_F(AfxMessageBoxTest, AStoppedWorkersBoxEndsItsWaitAndIsNotShownLater) {
    Recorder recorder;
    ruviri::SetMessageBoxHandler(recorder.Handler());
    HeldTasks ui;
    ruviri::SetMessageBoxUiThreadInvoker(ui.Invoker());
    auto stop = std::make_shared<std::atomic<bool>>(false);
    std::atomic<int> answer{0};
    std::thread worker([&] {
        // The stop flag belongs to the calling thread, so the worker registers it itself.
        ruviri::SetMessageBoxStopOfThisThread(stop);
        answer = AfxMessageBox("Feed the next sheet", MB_OKCANCEL);
        // Once stopped, a later box of the worker is not even handed over.
        if (AfxMessageBox("later", MB_YESNO) != IDYES)
            answer = -1;
    });
    // Waits until the box is queued, so that the stop below meets a box already waiting.
    while (ui.Count() == 0)
        std::this_thread::yield();
    EXPECT_EQ(answer, 0) << "the box answered before it was shown or stopped";
    stop->store(true);
    // This join returns only if the waiting box notices the flag, since nothing runs the queue
    // yet.
    worker.join();
    EXPECT_EQ(answer, IDCANCEL);
    // One task means the second box was answered without being queued. Its answer, IDYES, is the
    // default of a Yes/No box.
    EXPECT_EQ(ui.Count(), 1u);
    ui.RunAll();
    EXPECT_TRUE(recorder.boxes.empty());
}

// A box whose task the invoker drops (no user-interface thread any more) does not wait for ever.
TEST_F(AfxMessageBoxTest, ABoxWhoseTaskIsDroppedAnswersAsClosed) {
    Recorder recorder;
    ruviri::SetMessageBoxHandler(recorder.Handler());
    ruviri::SetMessageBoxUiThreadInvoker([](const std::function<void()>&) {});
    int answer = 0;
    std::thread worker([&] { answer = AfxMessageBox("gone", MB_RETRYCANCEL); });
    worker.join();
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_TRUE(recorder.boxes.empty());
}

// A worker that is not stopped gets the operator's answer from a queued box.
TEST_F(AfxMessageBoxTest, AQueuedBoxOfAWorkerReturnsTheAnswer) {
    Recorder recorder;
    recorder.answers = {IDNO};
    ruviri::SetMessageBoxHandler(recorder.Handler());
    HeldTasks ui;
    ruviri::SetMessageBoxUiThreadInvoker(ui.Invoker());
    auto stop = std::make_shared<std::atomic<bool>>(false);
    std::atomic<int> answer{0};
    std::thread worker([&] {
        ruviri::SetMessageBoxStopOfThisThread(stop);
        answer = AfxMessageBox("Go on?", MB_YESNOCANCEL);
    });
    while (ui.Count() == 0)
        std::this_thread::yield();
    // Gives a box that wrongly answers early the time to do so before the check.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(answer, 0);
    // Runs the handler on the test thread, which SetUp registered as the user-interface thread.
    ui.RunAll();
    worker.join();
    EXPECT_EQ(answer, IDNO);
    ASSERT_EQ(recorder.boxes.size(), 1u);
    EXPECT_EQ(recorder.boxes[0].text, "Go on?");
}
