#include "app/document/WindowThreadCalls.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace ruviri {

namespace {

// What the waiting worker sees; ended when the last copy of the queued task goes, which is after
// it ran, or when Qt drops the queued call because its receiver went.
struct QueuedTask {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool ran = false;
};

class EndsWait {
public:
    explicit EndsWait(std::shared_ptr<QueuedTask> state) : m_state(std::move(state)) {}
    EndsWait(const EndsWait&) = delete;
    EndsWait& operator=(const EndsWait&) = delete;
    ~EndsWait() {
        {
            std::lock_guard<std::mutex> lock(m_state->mutex);
            m_state->done = true;
        }
        m_state->ended.notify_all();
    }

private:
    std::shared_ptr<QueuedTask> m_state;
};

constexpr std::chrono::milliseconds kStopLook{20};

}  // namespace

bool OnUiThreadAndWait(QObject* receiver, std::function<void()> task, const std::function<bool()>& stopped) {
    if (OnWindowThreadNow()) {
        task();
        return true;
    }
    auto state = std::make_shared<QueuedTask>();
    {
        auto ends = std::make_shared<EndsWait>(state);
        QMetaObject::invokeMethod(
            receiver,
            [ends, state, task = std::move(task)] {
                task();
                std::lock_guard<std::mutex> lock(state->mutex);
                state->ran = true;
            },
            Qt::QueuedConnection);
    }
    std::unique_lock<std::mutex> lock(state->mutex);
    while (!state->done) {
        if (stopped && stopped())
            return state->ran;
        state->ended.wait_for(lock, kStopLook);
    }
    return state->ran;
}

}  // namespace ruviri
