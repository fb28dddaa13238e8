#pragma once
// Mutual exclusion between threads: one CSemaphore per guarded resource, living for the whole
// run, and CSemaphoreLock, a scoped lock that holds it. The section is re-entrant for the
// thread that holds it, so a guarded function may call another one guarded by the same section.
#include <mutex>

class CSemaphore {
public:
    CSemaphore() = default;
    CSemaphore(const CSemaphore&) = delete;
    CSemaphore& operator=(const CSemaphore&) = delete;

    void Lock() { m_mutex.lock(); }
    // Enters the section when nobody else holds it; false, without waiting, when another does.
    bool TryLock() { return m_mutex.try_lock(); }
    void Unlock() { m_mutex.unlock(); }

private:
    std::recursive_mutex m_mutex;
};

// The program's global critical section: curve destruction and the start-point rule of the
// compound curves run inside it.
extern CSemaphore g_csGlobal;

class CSemaphoreLock {
public:
    // Enters the section; the pointer must not be null.
    explicit CSemaphoreLock(CSemaphore* semaphore);
    // Leaves the section unless Unlock already did.
    ~CSemaphoreLock();
    CSemaphoreLock(const CSemaphoreLock&) = delete;
    CSemaphoreLock& operator=(const CSemaphoreLock&) = delete;

    // Leaves the section early; a second call does nothing.
    void Unlock();
    bool IsLocked() const { return m_pSemaphore != nullptr; }

private:
    CSemaphore* m_pSemaphore = nullptr;
};
