/*
 * Implements the assertion failure that ends the program and the optional trace output.
 */
#include "platform/mfc/Types.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void AfxAssertFailedLine(const char* file, int line, const char* expression) {
    std::fprintf(stderr, "%s(%d): assertion failed: %s\n", file, line, expression ? expression : "");
    std::fflush(stderr);
    std::abort();
}

void AfxTrace(const char* format, ...) {
    // Read once, at the first call; setting the variable later in the run changes nothing.
    static const bool enabled = std::getenv("RUVIRI_TRACE") != nullptr;
    if (!enabled || !format)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}
