/*
 * Sends failed checks to one handler shared by the whole process; it is atomic, so it can be
 * swapped while other threads check, and null never gets stored in it.
 */
#include "slic3r/Check.h"

#include <atomic>
#include <cstdio>

namespace Slic3r {

namespace {

void WriteToStderr(const char* condition, const char* source, int line) {
    std::fprintf(stderr, "Check failed: %s (%s, line %d)\n", condition, source, line);
}

std::atomic<CheckHandler> g_handler{&WriteToStderr};

}  // namespace

CheckHandler SetCheckHandler(CheckHandler handler) {
    return g_handler.exchange(handler ? handler : &WriteToStderr);
}

bool Check(bool holds, const char* condition, const char* source, int line) {
    if (!holds) {
        g_handler.load()(condition, source, line);
    }
    return holds;
}

}  // namespace Slic3r
