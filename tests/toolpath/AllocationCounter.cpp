#include "tests/toolpath/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<int64_t> g_live{0};

// Dots one allocation each, so that every dot made and not freed shows in the count: set before
// main, ahead of the first dot.
const bool g_plainDots = [] {
    ::setenv("RUVIRI_DOT_BLOCKS", "0", 1);
    return true;
}();

void* Allocate(std::size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr)
        throw std::bad_alloc();
    ++g_live;
    return p;
}

void Free(void* p) noexcept {
    if (p == nullptr)
        return;
    --g_live;
    std::free(p);
}

}  // namespace

int64_t toolpath_test::LiveAllocations() {
    return g_live.load();
}

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void operator delete(void* p) noexcept {
    Free(p);
}
void operator delete[](void* p) noexcept {
    Free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    Free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Free(p);
}
