#pragma once
// AfxMessageBox without a window system: the application installs the handler that
// shows the box (QMessageBox) and the invoker that runs it on the user-interface
// thread; tests install a recorder that answers as scripted.
#include <atomic>
#include <functional>
#include <memory>

#include "platform/mfc/Types.h"

// Buttons.
#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
#define MB_CANCELTRYCONTINUE 0x00000006u
#define MB_TYPEMASK 0x0000000Fu
// Icons.
#define MB_ICONHAND 0x00000010u
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONASTERISK 0x00000040u
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONMASK 0x000000F0u
// Default button.
#define MB_DEFBUTTON1 0x00000000u
#define MB_DEFBUTTON2 0x00000100u
#define MB_DEFBUTTON3 0x00000200u
#define MB_DEFBUTTON4 0x00000300u
#define MB_DEFMASK 0x00000F00u
// Modality and placement.
#define MB_APPLMODAL 0x00000000u
#define MB_SYSTEMMODAL 0x00001000u
#define MB_TASKMODAL 0x00002000u
#define MB_HELP 0x00004000u
#define MB_SETFOREGROUND 0x00010000u
#define MB_TOPMOST 0x00040000u

// Results.
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDTRYAGAIN 10
#define IDCONTINUE 11

namespace ruviri {

// Shows a box and returns the button pressed (IDOK, IDYES, ...).
using MessageBoxHandler = std::function<int(const char* text, UINT flags, UINT helpId)>;
// Hands a task to the user-interface thread to run there. It may return before the task has run
// (a queued call) or after; the worker's box waits for the task itself, and may stop waiting.
using UiThreadInvoker = std::function<void(const std::function<void()>& task)>;

// Installs the handler and returns the previous one; an empty handler restores the
// default, which writes the text to standard error and answers the box's default button.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);
// Installs the invoker and returns the previous one; the thread that installs an invoker
// becomes the user-interface thread. Without an invoker (or on the user-interface
// thread) the handler is called directly on the calling thread.
UiThreadInvoker SetMessageBoxUiThreadInvoker(UiThreadInvoker invoker);
// Marks the calling thread as the user-interface thread (the application's main thread).
void SetMessageBoxUiThread();

// The answer the default handler gives: the default button of the box's button set.
int DefaultMessageBoxAnswer(UINT flags);
// The answer of a box closed without a button: Cancel where the box has one, else its default.
int ClosedMessageBoxAnswer(UINT flags);

// The stop of the calling thread's owner: once it is set, a box of this thread handed to the
// user-interface thread stops waiting and answers as a closed box, and is not shown if it has not
// been yet. The owner may be joining this thread on the user-interface thread, which then shows
// no box. Null (the default) means no stop.
void SetMessageBoxStopOfThisThread(std::shared_ptr<const std::atomic<bool>> stop);

}  // namespace ruviri

// Shows a message box through the installed handler; from a worker thread the box is
// handed to the user-interface thread and the call waits for the answer, or for the stop of the
// worker's owner (SetMessageBoxStopOfThisThread).
int AfxMessageBox(const char* text, UINT flags = MB_OK, UINT helpId = 0);
