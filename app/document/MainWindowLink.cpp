/*
 * Holds two process-wide atomic pointers that start out null, so one thread may register while
 * another reads.
 */
#include "app/document/MainWindowLink.h"

#include <atomic>

namespace {
std::atomic<IMainWindowLink*> g_pMainWindowLink{nullptr};
}

void SetMainWindowLink(IMainWindowLink* link) {
    g_pMainWindowLink.store(link);
}

IMainWindowLink* GetMainWindowLink() {
    return g_pMainWindowLink.load();
}

namespace {
std::atomic<IWindowOpener*> g_pWindowOpener{nullptr};
}

void SetWindowOpener(IWindowOpener* opener) {
    g_pWindowOpener.store(opener);
}

IWindowOpener* GetWindowOpener() {
    return g_pWindowOpener.load();
}

bool OpenerHasWindow(IWindowOpener::Window window) {
    // One load into a local: the null test and the call see the same pointer.
    const IWindowOpener* opener = GetWindowOpener();
    return opener != nullptr && opener->HasWindow(window);
}
