#pragma once
// Counts the objects this test program has allocated and not yet freed, so that a test can see that a
// sequence of calls frees exactly what it made.
#include <cstdint>

namespace toolpath_test {

int64_t LiveAllocations();

}  // namespace toolpath_test
