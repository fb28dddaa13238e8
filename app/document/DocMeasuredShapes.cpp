// The document side of the card's edge finding: the shapes measured on the table enter the job
// from the card's worker thread, and the re-registration of a reverse-side run shifts the view.
#include "app/document/RuviRIDoc.h"
#include "app/document/WindowThreadCalls.h"

using ruviri::OnUiThread;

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
