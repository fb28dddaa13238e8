/*
 * Holds the tracer's picture and frees its owned curves and points, emptying each list after its
 * deletes so that a repeated call deletes nothing twice.
 */
#include "vision/recognition/ImageTrace.h"

CImageTrace::~CImageTrace() {
    ClearCurves();
    DeletePunchPoints();
}

void DeletePolylines(std::vector<CPolyline*>& polylines) {
    for (CPolyline* polyline : polylines) {
        delete polyline;
    }
    polylines.clear();
}

void CImageTrace::SetImageFromMat(cv::Mat image) {
    // The by-value parameter holds its own reference, so passing m_image itself survives this
    // release.
    m_image.release();
    if (!image.empty()) {
        m_image = image.clone();
    }
}

void CImageTrace::ClearCurves() {
    DeletePolylines(m_vecPolylines);
    for (CKrvBezierCurves* curves : m_vecBeziers) {
        delete curves;
    }
    m_vecBeziers.clear();
}

void CImageTrace::DeletePunchPoints() {
    for (CPoint3D* point : m_vecPunchPoints) {
        delete point;
    }
    m_vecPunchPoints.clear();
}
