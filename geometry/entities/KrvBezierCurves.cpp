/*
 * Builds and edits a chain of cubic Bezier segments together with its sampled points. While
 * drawing, BeginBezier appends a segment, the setters place its anchors and handles, and EndBezier
 * adds its samples to the list. Later HitTest picks or splits, and InsertPoint, DeletePoint and
 * Translate change the segments and then rebuild the samples with Resample. The segment list owns
 * the segments; the current, last and handle pointers only refer into it and must be cleared when
 * a segment goes.
 */
#include "geometry/entities/KrvBezierCurves.h"

#include <cmath>

namespace {

constexpr float kSampleStep = 0.5f;

// a * p + b * q + c * r in x and y (z 0).
CPoint3D Combine(double a, const CPoint3D& p, double b, const CPoint3D& q, double c = 0.0,
                 const CPoint3D& r = CPoint3D()) {
    return CPoint3D(a * p.m_dX + b * q.m_dX + c * r.m_dX, a * p.m_dY + b * q.m_dY + c * r.m_dY, 0.0);
}

void SetXYOnly(CPoint3D& p, double x, double y) {
    p.m_dX = x;
    p.m_dY = y;
}

double DistanceXY(const CPoint3D& a, const CPoint3D& b) {
    return std::hypot(a.m_dX - b.m_dX, a.m_dY - b.m_dY);
}

}  // namespace

CKrvBezierCurves::~CKrvBezierCurves() {
    m_pLastBezier = nullptr;
    m_pCurBezier = nullptr;
    m_pHandleBezier[0] = m_pHandleBezier[1] = nullptr;
    for (CBezier* segment : m_vecBeziers) {
        delete segment;
    }
    m_vecBeziers.clear();
    m_vecPoints.clear();
}

void CKrvBezierCurves::Forget(const CBezier* segment) {
    if (m_pLastBezier == segment) {
        m_pLastBezier = nullptr;
    }
    if (m_pCurBezier == segment) {
        m_pCurBezier = nullptr;
    }
    for (CBezier*& handle : m_pHandleBezier) {
        if (handle == segment) {
            handle = nullptr;
        }
    }
}

void CKrvBezierCurves::BeginBezier() {
    m_pCurBezier = new CBezier();
    m_vecBeziers.push_back(m_pCurBezier);
}

void CKrvBezierCurves::SetStartPoints(bool first, double x, double y) {
    if (m_pCurBezier == nullptr) {
        return;
    }
    SetXYOnly(m_pCurBezier->m_ptAnchor[first ? 0 : 1], x, y);
    m_pCurBezier->m_nDragPoint = first ? 0 : 2;
}

void CKrvBezierCurves::SetEndPoints(bool first, double x, double y) {
    if (m_pCurBezier == nullptr) {
        return;
    }
    SetXYOnly(m_pCurBezier->m_ptHandle[first ? 0 : 1], x, y);
    m_pCurBezier->m_nDragPoint = first ? 1 : 3;
}

void CKrvBezierCurves::SetHandle(bool first, double x, double y) {
    if (m_pCurBezier == nullptr) {
        return;
    }
    if (first) {
        SetXYOnly(m_pCurBezier->m_ptHandle[0], x, y);
    } else {
        const CPoint3D& end = m_pCurBezier->m_ptAnchor[1];
        // The handle lies opposite the cursor across the end anchor, so the curve arrives heading
        // towards the cursor. With the end at (10, 5) and the cursor at (12, 8) it becomes (8, 2).
        SetXYOnly(m_pCurBezier->m_ptHandle[1], 2.0 * end.m_dX - x, 2.0 * end.m_dY - y);
    }
}

void CKrvBezierCurves::EndBezier() {
    if (m_pCurBezier == nullptr) {
        return;
    }
    m_pLastBezier = m_vecBeziers.back();
    std::vector<CPoint3D> samples;
    m_pCurBezier->SamplePoints(samples, kSampleStep, 0);
    m_vecPoints.insert(m_vecPoints.end(), samples.begin(), samples.end());
    // Makes a second call return at the top instead of appending the same samples again.
    m_pCurBezier = nullptr;
}

void CKrvBezierCurves::Resample(double step) {
    m_vecPoints.clear();
    std::vector<CPoint3D> samples;
    for (CBezier* segment : m_vecBeziers) {
        if (segment->m_bHidden) {
            continue;
        }
        segment->SamplePoints(samples, static_cast<float>(step), 0);
        m_vecPoints.insert(m_vecPoints.end(), samples.begin(), samples.end());
    }
}

int CKrvBezierCurves::HitTest(double tolerance, bool insert) {
    if (m_nSelectState == 1 || m_nSelectState == 2 || m_nSelectState == 3 || m_vecBeziers.empty()) {
        return 0;
    }
    const int count = static_cast<int>(m_vecBeziers.size());
    // Anchors come before the curve, which passes through them and would otherwise catch a click
    // meant for one. Segment i supplies anchor i, its start: three segments give anchors 0 to 2
    // here and anchor 3, the last end, after the loop. In a closed chain the shared joint is found
    // as anchor 0.
    for (int i = 0; i < count; ++i) {
        if (DistanceXY(m_vecBeziers[static_cast<std::size_t>(i)]->m_ptAnchor[0], m_ptEdit) < tolerance) {
            m_nSelIndex = i;
            return 1;
        }
    }
    if (DistanceXY(m_vecBeziers.back()->m_ptAnchor[1], m_ptEdit) < tolerance) {
        m_nSelIndex = count;
        return 1;
    }
    for (int j = 0; j < 2; ++j) {
        if (m_pHandleBezier[j] == nullptr) {
            continue;
        }
        for (int k = 0; k < 2; ++k) {
            if (DistanceXY(m_pHandleBezier[j]->m_ptHandle[k], m_ptEdit) < tolerance) {
                m_nSelIndex = j;
                m_nHandleIndex = k;
                return 2;
            }
        }
    }
    for (int l = 0; l < count; ++l) {
        float t = 0.0f;
        if (!m_vecBeziers[static_cast<std::size_t>(l)]->HitSample(m_ptEdit.m_dX, m_ptEdit.m_dY, tolerance,
                                                                  &t)) {
            continue;
        }
        if (!insert) {
            m_nSelIndex = -1;
            return -1;
        }
        InsertPoint(l, m_ptEdit, t);
        m_nSelIndex = l + 1;
        m_nSelectState = 4;
        return 3;
    }
    return 0;
}

void CKrvBezierCurves::InsertPoint(int l, CPoint3D p, float t) {
    if (l < 0 || l >= static_cast<int>(m_vecBeziers.size())) {
        return;
    }
    m_bComplete = 0;
    CBezier& old = *m_vecBeziers[static_cast<std::size_t>(l)];
    // Copies, because the split overwrites three of these points in old and still needs their
    // former values afterwards.
    const CPoint3D s = old.m_ptAnchor[0];
    const CPoint3D h1 = old.m_ptHandle[0];
    const CPoint3D h2 = old.m_ptHandle[1];
    const CPoint3D e = old.m_ptAnchor[1];
    const double tt = t;
    const double a = 1.0 - tt;

    CBezier* next = new CBezier();
    next->m_ptAnchor[0] = p;
    next->m_ptAnchor[1] = e;
    next->m_ptHandle[1] = h2;
    // de Casteljau at t: the left part keeps the start, the right part the end.
    old.m_ptAnchor[1] = p;
    // With t = 0.5 and the points (0, 0), (0, 4), (4, 4), (4, 0), the left handles become (0, 2)
    // and (1, 3), the right ones (3, 3) and (4, 2). The exact split point is (2, 3), but the joint
    // is p as given, so a p off the curve bends the shape slightly.
    old.m_ptHandle[0] = Combine(a, s, tt, h1);
    old.m_ptHandle[1] = Combine(a * a, s, 2.0 * a * tt, h1, tt * tt, h2);
    next->m_ptHandle[0] = Combine(a * a, h1, 2.0 * a * tt, h2, tt * tt, e);
    next->m_ptHandle[1] = Combine(a, h2, tt, e);
    m_vecBeziers.insert(m_vecBeziers.begin() + l + 1, next);

    m_pHandleBezier[0] = m_vecBeziers[static_cast<std::size_t>(l)];
    m_pHandleBezier[1] = m_vecBeziers[static_cast<std::size_t>(l + 1)];
    Resample(kSampleStep);
    m_bComplete = 1;
}

void CKrvBezierCurves::DeletePoint(int i) {
    m_bComplete = 0;
    const int n = static_cast<int>(m_vecBeziers.size());
    // n segments have n + 1 anchors, so i may equal n. A single segment is left alone, as nothing
    // would remain to merge into.
    if (n < 2 || i < 0 || i > n) {
        return;
    }
    auto removeAt = [this](int index) {
        CBezier* segment = m_vecBeziers[static_cast<std::size_t>(index)];
        Forget(segment);
        delete segment;
        m_vecBeziers.erase(m_vecBeziers.begin() + index);
    };
    auto takeEnd = [this](int to, int from) {
        CBezier& target = *m_vecBeziers[static_cast<std::size_t>(to)];
        const CBezier& source = *m_vecBeziers[static_cast<std::size_t>(from)];
        target.m_ptAnchor[1] = source.m_ptAnchor[1];
        target.m_ptHandle[1] = source.m_ptHandle[1];
    };
    // An inner anchor: the segment before it keeps its start and start handle and takes the end
    // and end handle of the one after. From P0-P1 and P1-P2, deleting anchor 1 leaves P0-P2.
    if (i > 0 && i < n) {
        takeEnd(i - 1, i);
        removeAt(i);
    } else if (m_bClosed) {
        // In a closed chain anchors 0 and n are one joint. Deleting it from A-B, B-C, C-A turns
        // the last segment into C-B and drops A-B, so the chain still closes, now at B.
        takeEnd(n - 1, 0);
        removeAt(0);
    } else if (i == n) {
        removeAt(n - 1);
    } else {
        removeAt(0);
    }
    Resample(kSampleStep);
    m_pHandleBezier[0] = m_pHandleBezier[1] = nullptr;
    m_nSelectState = -1;
    m_bComplete = 1;
}

void CKrvBezierCurves::Translate(double dx, double dy) {
    for (CBezier* segment : m_vecBeziers) {
        segment->Offset(dx, dy);
    }
    Resample(kSampleStep);
}

void CKrvBezierCurves::CopySegmentsTo(CKrvBezierCurves* other) const {
    if (other == nullptr) {
        return;
    }
    for (const CBezier* segment : m_vecBeziers) {
        CBezier* copy = new CBezier();
        // Only the four control points are carried over. The other chain's sampled list is not
        // touched, so the copies enter it when that chain resamples.
        copy->m_ptAnchor[0] = segment->m_ptAnchor[0];
        copy->m_ptAnchor[1] = segment->m_ptAnchor[1];
        copy->m_ptHandle[0] = segment->m_ptHandle[0];
        copy->m_ptHandle[1] = segment->m_ptHandle[1];
        other->m_vecBeziers.push_back(copy);
    }
}

void CKrvBezierCurves::ResetDrawing() {
    m_pCurBezier = nullptr;
    m_pLastBezier = nullptr;
}
