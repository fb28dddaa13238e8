#include "base/SemaphoreLock.h"

#include <cassert>

CSemaphore g_csGlobal;

CSemaphoreLock::CSemaphoreLock(CSemaphore* semaphore) : m_pSemaphore(semaphore) {
    assert(semaphore != nullptr);
    if (m_pSemaphore != nullptr) {
        m_pSemaphore->Lock();
    }
}

CSemaphoreLock::~CSemaphoreLock() {
    Unlock();
}

void CSemaphoreLock::Unlock() {
    if (m_pSemaphore != nullptr) {
        m_pSemaphore->Unlock();
        m_pSemaphore = nullptr;
    }
}
