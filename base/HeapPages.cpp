/*
 * Trims glibc's heap on request and raises its top padding while at least one HeapGrowthPad lives.
 * A count under a mutex lets only the first and last of overlapping pads change the setting;
 * without glibc or under the sanitizers the allocator is left alone.
 */
#include "base/HeapPages.h"

#include <mutex>

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#include <malloc.h>
#define RUVIRI_GLIBC_HEAP 1
#endif

namespace {

#ifdef RUVIRI_GLIBC_HEAP
// The pad of a burst, and the allocator's own default that is restored after it.
constexpr int kBurstPad = 64 << 20;
constexpr int kDefaultPad = 128 << 10;
#endif

std::mutex g_padMutex;
int g_padDepth = 0;
bool g_padActive = false;

}  // namespace

void ReturnFreedHeapPages() {
#ifdef RUVIRI_GLIBC_HEAP
    ::malloc_trim(0);
#endif
}

HeapGrowthPad::HeapGrowthPad() {
    std::lock_guard<std::mutex> lock(g_padMutex);
    if (g_padDepth++ == 0) {
#ifdef RUVIRI_GLIBC_HEAP
        g_padActive = ::mallopt(M_TOP_PAD, kBurstPad) != 0;
#endif
    }
}

HeapGrowthPad::~HeapGrowthPad() {
    std::lock_guard<std::mutex> lock(g_padMutex);
    // Two overlapping pads count 2, 1, 0: only the last restores the default.
    if (--g_padDepth == 0 && g_padActive) {
#ifdef RUVIRI_GLIBC_HEAP
        ::mallopt(M_TOP_PAD, kDefaultPad);
#endif
        g_padActive = false;
    }
}

bool HeapGrowthPad::Active() {
    std::lock_guard<std::mutex> lock(g_padMutex);
    return g_padActive;
}
