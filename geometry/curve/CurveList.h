#pragma once
// An ordered list of compound curves with a current manual-order position, a picked index and a
// number display: the operator picks curves one after another to set the manual cutting order.
// The same list serves as a plain container elsewhere (DeleteAll frees its curves; the other
// operations never do).
#include "geometry/curve/CompoundCurve.h"
#include "geometry/curve/CurveDrawContext.h"
#include "platform/mfc/Mfc.h"

class CCurveList : public CTypedPtrArray<CObArray, CCompoundCurve*> {
public:
    int m_bShowNumbers = 0;                    // numbers are drawn when 0 or more
    CGLTextPrinter* m_pTextPrinter = nullptr;  // draws the numbers; may be null
    int m_nNextOrder = 0;                      // next manual-order position
    int m_nPicked = -1;                        // the picked curve, -1 none

    CCurveList() = default;
    CCurveList(const CCurveList&) = delete;
    CCurveList& operator=(const CCurveList&) = delete;

    bool AppendFrom(const CCurveList& other);
    bool ResetWithMode(int mode);
    void SetShowNumbers(int mode) { m_bShowNumbers = mode; }
    bool Renumber();
    bool DeleteAll();
    // The index is clamped to the list; nothing for an empty list (the curve is not freed).
    void RemoveAtClamped(INT_PTR index);
    // Null for an empty list.
    CCompoundCurve* GetAtClamped(INT_PTR index) const;
    // The first curve whose hover pick takes the point within the tolerance; -1 none.
    int PickAt(const CDot* point, double tolerance);
    // Swaps the picked curve into the next manual-order position and renumbers.
    bool TakePickedAsNext();
    // The curves red, the picked one yellow and stippled, with their numbers; only while the view
    // is in manual-order mode.
    void Draw(const CurveDrawContext* view);
};

// Sorting predicates of curve records.
// Greater key first; equal keys: greater second key first.
bool KeyDescending(double keyA, double secondA, double keyB, double secondB);
// Greater maximum x of the box first.
bool MaxXDescending(CCompoundCurve* a, CCompoundCurve* b);
// b comes after a in row order.
bool ComesAfterInRow(CCompoundCurve* a, CCompoundCurve* b);
