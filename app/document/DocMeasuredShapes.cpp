// The document side of the card's edge finding: the shapes measured on the table enter the job
// from the card's worker thread, and the re-registration of a reverse-side run shifts the view.
#include <QCoreApplication>
#include <QThread>

#include "app/document/RuviRIDoc.h"

namespace {

// Runs the task on the user-interface thread: at once there (or without an application), else
// queued to the document's receiver there, so that a call still queued when the document goes is
// dropped with it; the window objects are touched there only.
template <typename Task>
void OnUiThread(QObject* receiver, Task task) {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || QThread::currentThread() == application->thread()) {
        task();
        return;
    }
    QMetaObject::invokeMethod(receiver, std::move(task), Qt::QueuedConnection);
}

}  // namespace

CSemaphore* CRuviRIDoc::GetCurveListLock() {
    return &g_csPageData;
}

void CRuviRIDoc::ShiftView(double dx, double dy) {
    OnUiThread(m_pWindowCalls.get(), [this, dx, dy] { ShiftViewPan(dx, dy); });
}

CCompoundCurve* CRuviRIDoc::AddMeasuredCurve(std::vector<CEntity*> segments, double offset, bool circle,
                                             double radius) {
    CCompoundCurve* curve = nullptr;
    {
        // The view draws the curve lists under both locks, taken in this order.
        CSemaphoreLock viewLock(&g_csViewDraw);
        CSemaphoreLock pageLock(&g_csPageData);
        curve = AddCompoundCurve(std::move(segments), -1, offset, circle, radius);
    }
    OnUiThread(m_pWindowCalls.get(), [this] { RefreshViews(); });
    return curve;
}
