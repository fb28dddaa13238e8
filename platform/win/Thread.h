#pragma once
// A worker thread as the Windows thread call made it: it has a thread id with a message queue
// before it runs, so messages posted right after the start are not lost, and it participates
// in the installed time source (TimeSource.h) from before its start until its body returns.
// A thread that cannot be made gives both back before the constructor throws.
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "platform/win/ThreadMessages.h"

namespace ruviri::win {

class Thread {
public:
    Thread() = default;
    explicit Thread(std::function<void()> body);
    Thread(Thread&& other) noexcept = default;
    // Joins the thread held before, then takes over the other one.
    Thread& operator=(Thread&& other) noexcept;
    // Joins.
    ~Thread();

    ThreadId Id() const { return m_id; }
    bool Joinable() const { return m_thread.joinable(); }
    // True once the body has returned.
    bool Finished() const { return !m_finished || m_finished->load(); }
    // Waits for the body to end, inside a WaitScope.
    void Join();
    // Asks the body to end: a message box of this thread waiting for the user-interface thread
    // stops waiting (AfxMessageBox), as an owner that joins there needs. The body's own stop
    // flags are its own.
    void AskStop();

private:
    std::thread m_thread;
    ThreadId m_id = 0;
    std::shared_ptr<std::atomic<bool>> m_finished;
    std::shared_ptr<std::atomic<bool>> m_stop;
};

}  // namespace ruviri::win
