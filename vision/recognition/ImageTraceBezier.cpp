// Bezier fitting of traced polylines by the midpoint construction: at every vertex the midpoints
// of its two edges are joined, the joining segment is cut in the ratio of the edge lengths and
// moved so that the cut lies on the vertex; its ends, pulled towards the vertex by the smoothing
// factor, are the vertex's incoming and outgoing handles.
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "base/Log.h"
#include "vision/recognition/ImageTrace.h"

namespace {

constexpr double kSmoothing = 0.6;
constexpr double kResampleStep = 1.0;

struct XY {
    double x;
    double y;
};

XY Of(const CPoint3D& p) {
    return {p.m_dX, p.m_dY};
}

bool HasOnlyFiniteVertices(const CPolyline& polyline) {
    for (INT_PTR i = 0; i < polyline.m_pts.GetSize(); ++i) {
        const CPoint3D& p = *polyline.m_pts[i];
        if (!std::isfinite(p.m_dX) || !std::isfinite(p.m_dY)) {
            return false;
        }
    }
    return true;
}

// The chain of segments through the polyline's vertices, built as the segments of the set are
// drawn: start point, first handle, end point, second handle.
std::unique_ptr<CKrvBezierCurves> FitOne(const CPolyline& polyline,
                                         const PictureRecognitionParameters& para) {
    const int n = polyline.GetCount();
    const bool closed = polyline.m_nClosed != 0;  // an undetermined state counts as closed
    std::vector<XY> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        v[static_cast<std::size_t>(i)] = Of(*polyline.m_pts[i]);
    }
    std::vector<XY> mid(static_cast<std::size_t>(n - 1));
    std::vector<double> len(static_cast<std::size_t>(n - 1));
    for (int i = 0; i + 1 < n; ++i) {
        const XY& a = v[static_cast<std::size_t>(i)];
        const XY& b = v[static_cast<std::size_t>(i + 1)];
        mid[static_cast<std::size_t>(i)] = {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0};
        len[static_cast<std::size_t>(i)] = polyline.m_pts[i]->DistanceTo(*polyline.m_pts[i + 1]);
    }
    const bool keepCorners = para.m_dResearveAngle != 0;
    const double longestSmooth = static_cast<double>(para.m_iReserveAngleLen);
    const double cornerAngle = para.m_ithreadAngle * std::numbers::pi / 180.0;

    std::vector<XY> handles;
    handles.reserve(static_cast<std::size_t>(2 * n));
    for (int j = 0; j + 1 < n; ++j) {
        if (j == 0 && !closed) {
            continue;
        }
        const int ia = j == 0 ? n - 2 : j - 1;
        const int ib = j;
        const XY& V = v[static_cast<std::size_t>(j)];
        const XY& Ma = mid[static_cast<std::size_t>(ia)];
        const XY& Mb = mid[static_cast<std::size_t>(ib)];
        const double La = len[static_cast<std::size_t>(ia)];
        const double Lb = len[static_cast<std::size_t>(ib)];
        if (La + Lb == 0.0) {
            // Both edges have no length: there is no direction, the handles stay on the vertex.
            handles.push_back(V);
            handles.push_back(V);
            continue;
        }
        const double r = La / (La + Lb);
        const XY Q{Ma.x + (Mb.x - Ma.x) * r, Ma.y + (Mb.y - Ma.y) * r};
        const XY D{V.x - Q.x, V.y - Q.y};
        bool corner = false;
        if (keepCorners && La * Lb > 0.0) {
            // The cosine rule on the vertex and its neighbours: the midpoints lie half as far apart.
            const double mm = (Mb.x - Ma.x) * (Mb.x - Ma.x) + (Mb.y - Ma.y) * (Mb.y - Ma.y);
            const double cosine = std::clamp((La * La + Lb * Lb - 4.0 * mm) / (2.0 * La * Lb), -1.0, 1.0);
            corner = std::acos(cosine) <= cornerAngle;
        }
        const bool sharpIn = keepCorners && (corner || La > longestSmooth);
        const bool sharpOut = keepCorners && (corner || Lb > longestSmooth);
        handles.push_back(
            sharpIn ? V : XY{V.x + kSmoothing * (Ma.x + D.x - V.x), V.y + kSmoothing * (Ma.y + D.y - V.y)});
        handles.push_back(
            sharpOut ? V : XY{V.x + kSmoothing * (Mb.x + D.x - V.x), V.y + kSmoothing * (Mb.y + D.y - V.y)});
    }
    if (closed) {
        // Vertex j's pair then lies at 2 (j - 1) as for an open polyline; vertex 0's comes last.
        std::rotate(handles.begin(), handles.begin() + 2, handles.end());
    }
    auto h = [&handles](int k) { return handles[static_cast<std::size_t>(k)]; };

    auto set = std::make_unique<CKrvBezierCurves>();
    for (int j = 0; j < n; ++j) {
        const XY& V = v[static_cast<std::size_t>(j)];
        if (j == 0) {
            set->BeginBezier();
            set->SetStartPoints(true, V.x, V.y);
            const XY first = closed ? handles.back() : V;
            set->SetEndPoints(true, first.x, first.y);
        } else if (j == 1) {
            set->SetStartPoints(false, V.x, V.y);
            set->SetEndPoints(false, h(0).x, h(0).y);
            set->EndBezier();
        } else {
            const CPoint3D start = set->m_pLastBezier->m_ptAnchor[1];
            set->BeginBezier();
            set->SetStartPoints(true, start.m_dX, start.m_dY);
            set->SetEndPoints(true, h(2 * j - 3).x, h(2 * j - 3).y);
            set->SetStartPoints(false, V.x, V.y);
            const XY second = j < n - 1 || closed ? h(2 * j - 2) : V;
            set->SetEndPoints(false, second.x, second.y);
            set->EndBezier();
        }
    }
    set->m_bClosedSet = closed;
    return set;
}

void DeleteVertices(CPolyline& polyline) {
    for (INT_PTR i = 0; i < polyline.m_pts.GetSize(); ++i) {
        delete polyline.m_pts[i];
    }
    polyline.m_pts.RemoveAll();
}

}  // namespace

void CImageTrace::FitBezierCurves(std::vector<CPolyline*>& polylines, bool replace) {
    for (CKrvBezierCurves* curves : m_vecBeziers) {
        delete curves;
    }
    m_vecBeziers.clear();
    bool loggedNotFinite = false;
    for (CPolyline* polyline : polylines) {
        if (polyline->GetCount() <= 2) {
            continue;
        }
        // A vertex without a position would spread into every handle of its neighbours.
        if (!HasOnlyFiniteVertices(*polyline)) {
            if (!loggedNotFinite) {
                WriteLog("Bezier fitting: a polyline with a vertex that is not a number is left as it is.");
                loggedNotFinite = true;
            }
            continue;
        }
        std::unique_ptr<CKrvBezierCurves> set = FitOne(*polyline, m_RecognitionPara);
        DeleteVertices(*polyline);
        if (replace) {
            m_vecBeziers.push_back(set.release());
        } else {
            set->Resample(kResampleStep);
            for (const CPoint3D& p : set->m_vecPoints) {
                polyline->AddVertexXYZ(p.m_dX, p.m_dY, 0.0);
            }
        }
    }
    if (replace) {
        for (auto it = polylines.rbegin(); it != polylines.rend(); ++it) {
            if ((*it)->GetCount() == 0) {
                delete *it;
                *it = nullptr;
            }
        }
        std::erase(polylines, nullptr);
    }
}
