/*
 * Gives each thread that asks for an id its own in-process message queue, found through one shared
 * table from id to queue. Posting looks the target up in that table and appends to its queue;
 * peeking and counting go straight to the calling thread's queue through a thread-local record.
 * The table and each queue have separate mutexes. When a thread ends, its record takes the queue
 * out of the table, and later posts to that id return false.
 */
#include "platform/win/ThreadMessages.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/win/TimeSource.h"

namespace ruviri::win {
namespace {

struct Queue {
    std::mutex mutex;
    std::deque<ThreadMessage> messages;
};

struct Registry {
    std::mutex mutex;
    std::unordered_map<ThreadId, std::shared_ptr<Queue>> queues;
    std::atomic<ThreadId> nextId{1};
};

Registry& TheRegistry() {
    // Never destroyed: threads may end after static destruction began.
    static Registry* registry = new Registry;
    return *registry;
}

// Returns a shared copy, so the queue outlives the registry lock: a post that overlaps the
// thread's end still writes to a live object, though nobody will read it.
std::shared_ptr<Queue> FindQueue(ThreadId id) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    const auto found = registry.queues.find(id);
    return found == registry.queues.end() ? nullptr : found->second;
}

// The calling thread's id and queue; the queue is closed when the thread ends.
struct CurrentThread {
    ThreadId id = 0;
    std::shared_ptr<Queue> queue;

    ~CurrentThread() { Close(); }
    void Close() {
        if (id == 0)
            return;
        Registry& registry = TheRegistry();
        std::lock_guard lock(registry.mutex);
        registry.queues.erase(id);
        queue.reset();
        // Being nonzero, this value stops CurrentThreadId from reserving again, and OwnQueue then
        // returns null.
        id = ~ThreadId{0};  // ended: a later call of this thread gets no new queue
    }
};
thread_local CurrentThread t_current;

Queue* OwnQueue() {
    CurrentThreadId();
    return t_current.queue.get();
}

}  // namespace

namespace detail {

ThreadId ReserveThreadId() {
    Registry& registry = TheRegistry();
    // Ids start at 1, which leaves 0 free to mean that no id has been given yet.
    const ThreadId id = registry.nextId++;
    std::lock_guard lock(registry.mutex);
    registry.queues.emplace(id, std::make_shared<Queue>());
    return id;
}

// The queue already exists in the registry, so messages posted before the new thread got this far
// are waiting in it.
void BindCurrentThread(ThreadId id) {
    t_current.id = id;
    t_current.queue = FindQueue(id);
}

void CloseCurrentThreadQueue() {
    t_current.Close();
}

void ReleaseThreadId(ThreadId id) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.queues.erase(id);
}

}  // namespace detail

ThreadId CurrentThreadId() {
    if (t_current.id == 0) {
        t_current.id = detail::ReserveThreadId();
        t_current.queue = FindQueue(t_current.id);
    }
    return t_current.id;
}

bool PostThreadMessage(ThreadId thread, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    const std::shared_ptr<Queue> queue = FindQueue(thread);
    if (!queue)
        return false;
    // FindQueue has released the registry mutex by now, so the two locks are not held together.
    std::lock_guard lock(queue->mutex);
    queue->messages.push_back({message, wParam, lParam});
    return true;
}

bool PeekThreadMessage(ThreadMessage& out, std::uint32_t first, std::uint32_t last, bool remove) {
    bool found = false;
    if (Queue* queue = OwnQueue()) {
        const bool any = first == 0 && last == 0;
        std::lock_guard lock(queue->mutex);
        // With messages 5, 9, 7 queued, the range 7..9 yields 9 and leaves 5, 7.
        for (auto it = queue->messages.begin(); it != queue->messages.end(); ++it) {
            if (any || (it->message >= first && it->message <= last)) {
                out = *it;
                // Erasing invalidates the iterator, so the loop must end right after it.
                if (remove)
                    queue->messages.erase(it);
                found = true;
                break;
            }
        }
    }
    // Charged even when nothing was found, and after the queue's lock is gone, so a polling loop
    // moves a virtual clock on.
    CurrentTimeSource().ChargeCall();
    return found;
}

std::size_t PendingThreadMessages() {
    Queue* queue = OwnQueue();
    if (!queue)
        return 0;
    std::lock_guard lock(queue->mutex);
    return queue->messages.size();
}

}  // namespace ruviri::win
