#pragma once
// The document's changes that a worker asks for run on the user-interface thread, where the views
// draw the document: the worker queues them to the document's receiver there.
#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <functional>

namespace ruviri {

// Whether the caller is the user-interface thread (or there is no application to have one).
inline bool OnWindowThreadNow() {
    QCoreApplication* application = QCoreApplication::instance();
    return application == nullptr || QThread::currentThread() == application->thread();
}

// Runs the task on the user-interface thread: at once there (or without an application), else
// queued to the receiver there, so that a call still queued when the receiver goes is dropped with
// it; the window objects are touched there only.
template <typename Task>
void OnUiThread(QObject* receiver, Task task) {
    if (OnWindowThreadNow()) {
        task();
        return;
    }
    QMetaObject::invokeMethod(receiver, std::move(task), Qt::QueuedConnection);
}

// As OnUiThread, and the worker waits until the task ran, or was dropped with its receiver. The
// wait ends early once `stopped` answers true: the user-interface thread may itself be waiting for
// the worker to end, and the task queued still runs there afterwards, in its order. True when the
// task has run by the time the call returns; false when it was dropped, or when the wait ended on
// the stop before it ran: what the task changes is then not there yet for the caller to read.
bool OnUiThreadAndWait(QObject* receiver, std::function<void()> task, const std::function<bool()>& stopped);

}  // namespace ruviri
