#include "platform/mfc/MessageBox.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace ruviri {
namespace {

std::mutex g_mutex;
MessageBoxHandler g_handler;
UiThreadInvoker g_invoker;
std::thread::id g_uiThread;
bool g_uiThreadSet = false;

int AnswerByButtons(UINT flags) {
    const UINT buttons = flags & MB_TYPEMASK;
    const UINT defaultIndex = (flags & MB_DEFMASK) >> 8;
    static const int kOk[] = {IDOK};
    static const int kOkCancel[] = {IDOK, IDCANCEL};
    static const int kAbortRetryIgnore[] = {IDABORT, IDRETRY, IDIGNORE};
    static const int kYesNoCancel[] = {IDYES, IDNO, IDCANCEL};
    static const int kYesNo[] = {IDYES, IDNO};
    static const int kRetryCancel[] = {IDRETRY, IDCANCEL};
    static const int kCancelTryContinue[] = {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    const int* set = kOk;
    UINT count = 1;
    switch (buttons) {
        case MB_OKCANCEL:
            set = kOkCancel, count = 2;
            break;
        case MB_ABORTRETRYIGNORE:
            set = kAbortRetryIgnore, count = 3;
            break;
        case MB_YESNOCANCEL:
            set = kYesNoCancel, count = 3;
            break;
        case MB_YESNO:
            set = kYesNo, count = 2;
            break;
        case MB_RETRYCANCEL:
            set = kRetryCancel, count = 2;
            break;
        case MB_CANCELTRYCONTINUE:
            set = kCancelTryContinue, count = 3;
            break;
        default:
            break;
    }
    return set[defaultIndex < count ? defaultIndex : 0];
}

}  // namespace

int DefaultMessageBoxAnswer(UINT flags) {
    return AnswerByButtons(flags);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    std::lock_guard<std::mutex> lock(g_mutex);
    MessageBoxHandler previous = std::move(g_handler);
    g_handler = std::move(handler);
    return previous;
}

UiThreadInvoker SetMessageBoxUiThreadInvoker(UiThreadInvoker invoker) {
    std::lock_guard<std::mutex> lock(g_mutex);
    UiThreadInvoker previous = std::move(g_invoker);
    g_invoker = std::move(invoker);
    if (g_invoker) {
        g_uiThread = std::this_thread::get_id();
        g_uiThreadSet = true;
    }
    return previous;
}

void SetMessageBoxUiThread() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_uiThread = std::this_thread::get_id();
    g_uiThreadSet = true;
}

}  // namespace ruviri

int AfxMessageBox(const char* text, UINT flags, UINT helpId) {
    using namespace ruviri;
    if (!text)
        text = "";
    MessageBoxHandler handler;
    UiThreadInvoker invoker;
    bool onUiThread;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        handler = g_handler;
        invoker = g_invoker;
        onUiThread = !g_uiThreadSet || g_uiThread == std::this_thread::get_id();
    }
    if (!handler) {
        std::fprintf(stderr, "%s\n", text);
        return DefaultMessageBoxAnswer(flags);
    }
    if (onUiThread || !invoker)
        return handler(text, flags, helpId);
    // The box must not block a worker on a window of its own: the user-interface thread shows it.
    int answer = IDCANCEL;
    const std::string copy(text);
    invoker([&] { answer = handler(copy.c_str(), flags, helpId); });
    return answer;
}
