#pragma once
// A named subset of the document's curves: the curves of one section of the job along x, in the
// order they were added, with the section's width. The document owns the curves; the group never
// copies or deletes one.
#include "geometry/curve/CompoundCurve.h"
#include "platform/mfc/Mfc.h"

using CCompoundCurveArray = CTypedPtrArray<CObArray, CCompoundCurve*>;

class CCurveGroup {
public:
    // Not owned. A curve is added with the array's own Add.
    CCompoundCurveArray m_curves;
    // Width along x, mm, set by UpdateExtent.
    double m_dExtent = 0.0;

    CCurveGroup();
    ~CCurveGroup();

    int GetCount() const;
    // Null when the index is outside the list.
    CCompoundCurve* GetAt(int index) const;
    // Removes one entry; an index outside the list changes nothing.
    void RemoveAt(int index);
    // Empties the list; the curves stay in the document.
    void RemoveAll();

    // The largest maximum x and the smallest minimum x of the curves' cached boxes, which the
    // owner of the curves brings up to date first; -99999 and 99999 for an empty group.
    double GetMaxBound() const;
    double GetMinBound() const;
    // m_dExtent = GetMaxBound() - GetMinBound().
    void UpdateExtent();
};
