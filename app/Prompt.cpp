/*
 * Keeps one process-wide prompt handler, swapped and read under a mutex, and passes text prompts
 * to it.
 */
#include "app/Prompt.h"

#include <mutex>
#include <utility>

namespace {

std::mutex g_promptMutex;

PromptHandler& Handler() {
    static PromptHandler handler;
    return handler;
}

}  // namespace

PromptHandler SetPromptHandler(PromptHandler handler) {
    std::lock_guard<std::mutex> lock(g_promptMutex);
    return std::exchange(Handler(), std::move(handler));
}

PromptAnswer PromptForText(const CString& prompt, bool masked) {
    PromptHandler handler;
    {
        std::lock_guard<std::mutex> lock(g_promptMutex);
        // Copied so that the call below runs unlocked: a handler that itself calls
        // SetPromptHandler would otherwise deadlock.
        handler = Handler();
    }
    if (!handler) {
        return {};
    }
    return handler(prompt, masked);
}
