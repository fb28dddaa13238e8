#pragma once
// Thread messages: the stand-in for PostThreadMessage and PeekMessage.
//
// Every thread has a thread-safe message queue, addressed by a thread id of its own (not the
// operating system's). A thread's queue exists from the first time the thread asks for its id
// (or, for a thread started with ruviri::win::Thread, from before its start) until the thread
// ends (its body returned); a message posted to an id without a queue is dropped.
#include <cstddef>
#include <cstdint>

namespace ruviri::win {

using ThreadId = std::uint32_t;

struct ThreadMessage {
    std::uint32_t message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
};

// The calling thread's id (never 0); creates its queue on the first call.
ThreadId CurrentThreadId();

// Appends a message to the thread's queue. Returns false, and drops the message, when no
// living thread has that id (it has ended or never existed); that is not an error.
bool PostThreadMessage(ThreadId thread, std::uint32_t message, std::uintptr_t wParam = 0,
                       std::intptr_t lParam = 0);

// Looks at the calling thread's queue without waiting: the oldest message whose number lies in
// first..last (both 0: any message) is copied to `out` and, with `remove`, taken from the queue;
// messages outside the range keep their places. False when there is none.
bool PeekThreadMessage(ThreadMessage& out, std::uint32_t first = 0, std::uint32_t last = 0,
                       bool remove = true);

// Number of messages waiting in the calling thread's queue.
std::size_t PendingThreadMessages();

namespace detail {
// Used by Thread: reserve an id and its queue before the thread runs, bind it inside the new
// thread, and close the queue when the body returns.
ThreadId ReserveThreadId();
void BindCurrentThread(ThreadId id);
void CloseCurrentThreadQueue();
// Gives back a reserved id whose thread could not be made.
void ReleaseThreadId(ThreadId id);
}  // namespace detail

}  // namespace ruviri::win
