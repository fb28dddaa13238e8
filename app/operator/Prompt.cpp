#include "app/operator/Prompt.h"

#include <mutex>
#include <utility>

namespace {

std::mutex g_promptMutex;

// The initial text of the prompt being asked; prompts are modal, so one at a time.
CString& InitialText() {
    static CString text;
    return text;
}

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
        handler = Handler();
    }
    if (!handler) {
        return {};
    }
    return handler(prompt, masked);
}

PromptAnswer PromptForText(const CString& prompt, bool masked, const CString& initialText) {
    {
        std::lock_guard<std::mutex> lock(g_promptMutex);
        InitialText() = initialText;
    }
    PromptAnswer answer = PromptForText(prompt, masked);
    std::lock_guard<std::mutex> lock(g_promptMutex);
    InitialText() = CString();
    return answer;
}

CString PromptInitialText() {
    std::lock_guard<std::mutex> lock(g_promptMutex);
    return InitialText();
}
