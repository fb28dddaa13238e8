// The document jobs that the motion card's job start calls through the card's document link.
#include <string>

#include "app/document/RuviRIDoc.h"
#include "base/Log.h"
#include "base/ProgramFolder.h"

void CRuviRIDoc::WriteJobSnapshot() {
    // The one cutting-curve writer without its header lines; it replaces the file only once the
    // new one is complete, so a start that fails half-way leaves the last snapshot whole.
    const std::string path = ruviri::ProgramFolder() + "/temp.krv";
    CString error;
    if (!WriteCuttingCurves(path.c_str(), false, &error))
        WriteLog(CString("error - ") + error);
}

void CRuviRIDoc::AppendManualOrderToPage() {
    CSemaphoreLock pageLock(&g_csPageData);
    // Taken out from the last to the first, appended from the first: the manual order holds.
    std::vector<CCompoundCurve*> curves(static_cast<std::size_t>(m_listManualOrder.GetSize()));
    for (INT_PTR i = m_listManualOrder.GetSize() - 1; i >= 0; --i) {
        curves[static_cast<std::size_t>(i)] = m_listManualOrder[i];
        m_listManualOrder.RemoveAt(i);
    }
    if (m_pCurPage != nullptr)
        for (CCompoundCurve* curve : curves)
            if (curve != nullptr)
                m_pCurPage->m_curves.Add(curve);
    // Empty now, so nothing of the job is freed with it.
    m_listManualOrder.DeleteAll();
}

void CRuviRIDoc::SetMarkPoints(const std::vector<CPoint3D>& points) {
    m_vecMarkPoints.clear();
    for (const CPoint3D& point : points)
        m_vecMarkPoints.emplace_back(point.m_dX, point.m_dY, 0.0);
}

namespace {

std::vector<CPoint3D> PointsOf(const std::vector<CDot>& dots) {
    std::vector<CPoint3D> points;
    for (const CDot& dot : dots)
        points.emplace_back(dot.m_dX, dot.m_dY, 0.0);
    return points;
}

}  // namespace

std::vector<CPoint3D> CRuviRIDoc::GetMarkPoints() {
    return PointsOf(m_vecMarkPoints);
}

std::vector<CPoint3D> CRuviRIDoc::GetLocatedMarks() {
    return PointsOf(m_vecLocatedMarks);
}
