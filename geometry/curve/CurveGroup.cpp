/*
 * Keeps a list of borrowed curve pointers and measures their common width along x. FoldBounds runs
 * over the cached boxes, skipping null entries, and the two bound getters differ only in start
 * value, box member and max or min. UpdateExtent stores the difference, so m_dExtent is a snapshot
 * that must be taken again after the list or a box changes.
 */
#include "geometry/curve/CurveGroup.h"

#include <algorithm>

namespace {

// Bounds reported by a group without curves.
constexpr double kEmptyMaxBound = -99999.0;
constexpr double kEmptyMinBound = 99999.0;

// Folds one bound of every curve's cached box into the start value.
template <class Combine>
double FoldBounds(const CCompoundCurveArray& curves, double start, double CBox3D::*bound, Combine combine) {
    double result = start;
    for (INT_PTR i = 0; i < curves.GetSize(); ++i) {
        if (const CCompoundCurve* curve = curves.GetAt(i))
            result = combine(result, curve->m_box.*bound);
    }
    return result;
}

}  // namespace

CCurveGroup::CCurveGroup() = default;

CCurveGroup::~CCurveGroup() {
    m_curves.RemoveAll();
}

int CCurveGroup::GetCount() const {
    return static_cast<int>(m_curves.GetSize());
}

CCompoundCurve* CCurveGroup::GetAt(int index) const {
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_curves.GetAt(index);
}

void CCurveGroup::RemoveAt(int index) {
    if (index >= 0 && index < GetCount())
        m_curves.RemoveAt(index);
}

void CCurveGroup::RemoveAll() {
    m_curves.RemoveAll();
}

double CCurveGroup::GetMaxBound() const {
    return FoldBounds(m_curves, kEmptyMaxBound, &CBox3D::m_dMaxX,
                      [](double a, double b) { return std::max(a, b); });
}

double CCurveGroup::GetMinBound() const {
    return FoldBounds(m_curves, kEmptyMinBound, &CBox3D::m_dMinX,
                      [](double a, double b) { return std::min(a, b); });
}

void CCurveGroup::UpdateExtent() {
    // A group without curves gets -99999 - 99999 = -199998, so a negative width means nothing was
    // measured.
    m_dExtent = GetMaxBound() - GetMinBound();
}
