/*
 * Answers message boxes through an installed handler, or with the default button and the text on
 * stderr when there is none. With an invoker set, a call from another thread than the recorded one
 * goes to it as a task, and the caller waits on a shared HandedBox until the task answers, is
 * dropped unrun, or the caller's own stop flag is set. The handler, invoker and thread id are
 * shared under g_mutex, which is not held while a handler runs.
 */
#include "platform/mfc/MessageBox.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace ruviri {
namespace {

std::mutex g_mutex;
MessageBoxHandler g_handler;
UiThreadInvoker g_invoker;
std::thread::id g_uiThread;
bool g_uiThreadSet = false;
thread_local std::shared_ptr<const std::atomic<bool>> t_stop;

// A worker's box handed to the user-interface thread, held by the worker's wait and by the task,
// so that a task that runs after the worker stopped waiting sees it was abandoned.
struct HandedBox {
    std::mutex mutex;
    std::condition_variable changed;
    std::string text;
    bool abandoned = false;
    bool answered = false;
    // The task went without an answer: the invoker dropped it.
    bool dropped = false;
    int answer = IDCANCEL;
};

// Marks the box dropped when the last copy of its task goes unrun.
class DropsBox {
public:
    explicit DropsBox(std::shared_ptr<HandedBox> box) : m_box(std::move(box)) {}
    DropsBox(const DropsBox&) = delete;
    DropsBox& operator=(const DropsBox&) = delete;
    ~DropsBox() {
        {
            std::lock_guard<std::mutex> lock(m_box->mutex);
            // This also runs after a task that did answer, so the waiter looks at answered before
            // dropped.
            m_box->dropped = true;
        }
        m_box->changed.notify_all();
    }

private:
    std::shared_ptr<HandedBox> m_box;
};

// Setting the stop flag does not wake the condition variable, so the wait looks at the flag at
// this interval.
constexpr std::chrono::milliseconds kStopLook{20};

int AnswerByButtons(UINT flags) {
    const UINT buttons = flags & MB_TYPEMASK;
    const UINT defaultIndex = (flags & MB_DEFMASK) >> 8;
    static const int kOk[] = {IDOK};
    static const int kOkCancel[] = {IDOK, IDCANCEL};
    static const int kAbortRetryIgnore[] = {IDABORT, IDRETRY, IDIGNORE};
    static const int kYesNoCancel[] = {IDYES, IDNO, IDCANCEL};
    static const int kYesNo[] = {IDYES, IDNO};
    static const int kRetryCancel[] = {IDRETRY, IDCANCEL};
    static const int kCancelTryContinue[] = {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    const int* set = kOk;
    UINT count = 1;
    switch (buttons) {
        case MB_OKCANCEL:
            set = kOkCancel, count = 2;
            break;
        case MB_ABORTRETRYIGNORE:
            set = kAbortRetryIgnore, count = 3;
            break;
        case MB_YESNOCANCEL:
            set = kYesNoCancel, count = 3;
            break;
        case MB_YESNO:
            set = kYesNo, count = 2;
            break;
        case MB_RETRYCANCEL:
            set = kRetryCancel, count = 2;
            break;
        case MB_CANCELTRYCONTINUE:
            set = kCancelTryContinue, count = 3;
            break;
        default:
            break;
    }
    // An index beyond the set falls back to the first button. MB_YESNO | MB_DEFBUTTON2 gives index
    // 1 and so IDNO; MB_OK | MB_DEFBUTTON2 also gives 1, but with one button the answer is IDOK.
    return set[defaultIndex < count ? defaultIndex : 0];
}

}  // namespace

int DefaultMessageBoxAnswer(UINT flags) {
    return AnswerByButtons(flags);
}

int ClosedMessageBoxAnswer(UINT flags) {
    switch (flags & MB_TYPEMASK) {
        case MB_OKCANCEL:
        case MB_YESNOCANCEL:
        case MB_RETRYCANCEL:
        case MB_CANCELTRYCONTINUE:
            return IDCANCEL;
        // These sets have no Cancel button, so the default button's answer stands for closing:
        // MB_YESNO alone gives IDYES.
        default:
            return AnswerByButtons(flags);
    }
}

void SetMessageBoxStopOfThisThread(std::shared_ptr<const std::atomic<bool>> stop) {
    t_stop = std::move(stop);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    std::lock_guard<std::mutex> lock(g_mutex);
    MessageBoxHandler previous = std::move(g_handler);
    g_handler = std::move(handler);
    return previous;
}

UiThreadInvoker SetMessageBoxUiThreadInvoker(UiThreadInvoker invoker) {
    std::lock_guard<std::mutex> lock(g_mutex);
    UiThreadInvoker previous = std::move(g_invoker);
    g_invoker = std::move(invoker);
    // Clearing the invoker keeps the recorded thread; other threads then call the handler
    // directly.
    if (g_invoker) {
        g_uiThread = std::this_thread::get_id();
        g_uiThreadSet = true;
    }
    return previous;
}

void SetMessageBoxUiThread() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_uiThread = std::this_thread::get_id();
    g_uiThreadSet = true;
}

}  // namespace ruviri

int AfxMessageBox(const char* text, UINT flags, UINT helpId) {
    using namespace ruviri;
    if (!text)
        text = "";
    MessageBoxHandler handler;
    UiThreadInvoker invoker;
    bool onUiThread;
    {
        // Copied so that the lock is free while the box is open; a handler that calls
        // AfxMessageBox itself would otherwise deadlock.
        std::lock_guard<std::mutex> lock(g_mutex);
        handler = g_handler;
        invoker = g_invoker;
        onUiThread = !g_uiThreadSet || g_uiThread == std::this_thread::get_id();
    }
    if (!handler) {
        std::fprintf(stderr, "%s\n", text);
        return DefaultMessageBoxAnswer(flags);
    }
    if (onUiThread || !invoker)
        return handler(text, flags, helpId);
    // The box must not block a worker on a window of its own: the user-interface thread shows it.
    // The call is queued, and the worker's wait ends early on its owner's stop: the user-interface
    // thread may be joining this worker.
    const std::shared_ptr<const std::atomic<bool>> stop = t_stop;
    const auto stopped = [&stop] { return stop && stop->load(); };
    if (stopped())
        return ClosedMessageBoxAnswer(flags);
    auto box = std::make_shared<HandedBox>();
    box->text = text;
    {
        // The worker's own reference ends with this block, leaving only the task's copies; were it
        // kept through the wait, a dropped task would never be noticed.
        auto drops = std::make_shared<DropsBox>(box);
        invoker([box, drops, handler, flags, helpId] {
            std::string shown;
            {
                std::lock_guard<std::mutex> lock(box->mutex);
                if (box->abandoned)
                    return;
                // Copied so that the box is shown without the lock, which the waiting worker needs
                // in order to look at its stop flag and leave.
                shown = box->text;
            }
            const int answer = handler(shown.c_str(), flags, helpId);
            {
                std::lock_guard<std::mutex> lock(box->mutex);
                box->answer = answer;
                box->answered = true;
            }
            box->changed.notify_all();
        });
    }
    // Locked only after the hand-over, so an invoker that runs the task at once does not deadlock.
    std::unique_lock<std::mutex> lock(box->mutex);
    while (!box->answered && !box->dropped) {
        if (stopped()) {
            // A task still queued now returns without showing the box; one already showing it
            // stores an answer that nobody reads.
            box->abandoned = true;
            return ClosedMessageBoxAnswer(flags);
        }
        box->changed.wait_for(lock, kStopLook);
    }
    return box->answered ? box->answer : ClosedMessageBoxAnswer(flags);
}
