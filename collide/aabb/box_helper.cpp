#include "collide/aabb/box_helper.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/Log.h"

namespace aabb {
namespace {

// The callers guarantee the preconditions, so a violation is a fault of ours: a debug build stops
// at once, while a release build keeps the operator's drag alive and leaves a trace in the log.
void default_handler(const char* message) {
#ifndef NDEBUG
    std::fprintf(stderr, "aabb precondition failed: %s\n", message);
    std::abort();
#else
    WriteLog((std::string("aabb precondition failed: ") + message).c_str());
#endif
}

std::atomic<precondition_handler> g_handler{&default_handler};

}  // namespace

precondition_handler set_precondition_handler(precondition_handler handler) {
    return g_handler.exchange(handler != nullptr ? handler : &default_handler);
}

bool check_precondition(bool condition, const char* message) {
    if (!condition) {
        g_handler.load()(message);
    }
    return condition;
}

box make_box(double left, double bottom, double right, double top) {
    check_precondition(left < right, "left < right");
    check_precondition(bottom < top, "bottom < top");
    return {{left, bottom}, {right - left, top - bottom}};
}

}  // namespace aabb
