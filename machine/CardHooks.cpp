/*
 * Holds process-wide callbacks behind setters that swap in a new value and hand back the old one,
 * and ends the program through the exit hook or std::exit.
 */
#include "machine/CardHooks.h"

#include <cstdlib>
#include <mutex>
#include <utility>

namespace ruviri {

namespace {

std::mutex g_hookMutex;
ProgramExitHook g_exitHook;
CardLibraryLoaders g_libraryLoaders;

}  // namespace

ProgramExitHook SetProgramExitHook(ProgramExitHook hook) {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    return std::exchange(g_exitHook, std::move(hook));
}

void EndProgram(int exitCode) {
    ProgramExitHook hook;
    {
        std::lock_guard<std::mutex> lock(g_hookMutex);
        // The copy lets the hook run after the lock is released, so a hook that itself calls
        // SetProgramExitHook does not deadlock.
        hook = g_exitHook;
    }
    if (hook) {
        hook(exitCode);
        return;
    }
    std::exit(exitCode);
}

CardLibraryLoaders SetCardLibraryLoaders(CardLibraryLoaders loaders) {
    return std::exchange(g_libraryLoaders, std::move(loaders));
}

const CardLibraryLoaders& GetCardLibraryLoaders() {
    return g_libraryLoaders;
}

}  // namespace ruviri
