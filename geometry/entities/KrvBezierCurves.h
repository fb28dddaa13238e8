#pragma once
// A chain of cubic Bezier segments drawn and edited by hand: consecutive segments share their
// joint (the end of one is the start of the next). The chain keeps a sampled point list for
// drawing and for turning it into polylines. Geometry only; the windows drive the editing and
// keep the selection state.
#include <vector>

#include "geometry/entities/Bezier.h"
#include "geometry/math/Point3D.h"
#include "platform/mfc/Types.h"

class CKrvBezierCurves {
public:
    std::vector<CBezier*> m_vecBeziers;  // owned
    std::vector<CPoint3D> m_vecPoints;   // rebuilt by Resample, extended by EndBezier
    CPoint3D m_ptEdit;                   // cursor position, set by the caller before HitTest
    // Anchor index (0 .. segment count) after an anchor hit, handle-segment index (0, 1) after a
    // handle hit, -1 when nothing is selected.
    int m_nSelIndex = -1;
    int m_nHandleIndex = 0;  // 0 start handle, 1 end handle of the picked handle segment
    BYTE m_bClosed = 0;      // the last segment ends at the first segment's start
    BYTE m_bComplete = 0;    // 0 while the chain is being changed, 1 afterwards
    BYTE m_bSelected = 0;
    BYTE m_bRemove = 0;
    CBezier* m_pLastBezier = nullptr;  // finished most recently; one of m_vecBeziers
    CBezier* m_pCurBezier = nullptr;   // being drawn; one of m_vecBeziers
    // The segments before and after the selected anchor, whose handles are shown and dragged.
    CBezier* m_pHandleBezier[2] = {nullptr, nullptr};
    BYTE m_bCorner = 0;  // the handles around the anchor move independently
    // -1 idle; 1, 2, 3 while the window drags an anchor, a handle or a new point; 4 after a
    // point was inserted or an anchor selected.
    int m_nSelectState = -1;
    bool m_bDrawable = false;  // the view draws the chain only while it is set
    // The chain was fitted to a closed polyline (its last segment ends at its first point).
    bool m_bClosedSet = false;

    CKrvBezierCurves() = default;
    ~CKrvBezierCurves();
    CKrvBezierCurves(const CKrvBezierCurves&) = delete;
    CKrvBezierCurves& operator=(const CKrvBezierCurves&) = delete;

    // A new segment becomes the current one and is appended.
    void BeginBezier();
    // Current segment: first -> its start point (drag mode 0), else its end point (drag mode 2).
    void SetStartPoints(bool first, double x, double y);
    // Current segment: first -> its start handle (drag mode 1), else its end handle (mode 3).
    void SetEndPoints(bool first, double x, double y);
    // Current segment: first -> its start handle; else its end handle mirrored through its end.
    void SetHandle(bool first, double x, double y);
    // The current segment becomes the last one; its samples (step 0.5) join the sampled list.
    void EndBezier();
    // Rebuilds the sampled list from every segment that is not hidden.
    void Resample(double step);
    // Picks an anchor (1), a handle (2) or the curve (3, inserting a point there, or -1 without
    // insert) near m_ptEdit; 0 for nothing, and always 0 while the window drags.
    int HitTest(double tolerance, bool insert);
    // Splits segment l at parameter t (de Casteljau), with p as the new anchor.
    void InsertPoint(int l, CPoint3D p, float t);
    // Removes anchor i and merges the segments around it.
    void DeletePoint(int i);
    void Translate(double dx, double dy);
    // Appends copies of every segment to the other chain; nothing for null.
    void CopySegmentsTo(CKrvBezierCurves* other) const;
    // Forgets the current and the last segment (they stay in the list).
    void ResetDrawing();
    int GetSelectedIndex() const { return m_nSelectState; }
    void SetSelectedIndex(int state) { m_nSelectState = state; }

private:
    // Clears every pointer that refers to the segment, before it is deleted.
    void Forget(const CBezier* segment);
};
